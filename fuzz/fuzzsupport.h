#pragma once
// Shared set-up of the fuzz programs.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Once per program: Qt's messages silenced, settings and scratch folders in a private
// temporary folder, and (withGui) a QApplication on the offscreen platform.
void fuzzSetUp(bool withGui);

// The input as bytes, without a copy (valid during the call only).
inline QByteArray fuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}
