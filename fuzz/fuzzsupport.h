#pragma once
// Shared set-up of the fuzz programs.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Once per program: Qt's messages silenced, settings and scratch folders in a private
// temporary folder, and (withGui) a QApplication on the offscreen platform.
void fuzzSetUp(bool withGui);

// After an input: the events it posted are delivered and the objects it let go of are
// deleted, as the program's event loop would between two host messages. No loop runs
// in a fuzz program, so they would pile up from input to input.
void fuzzSettle();

// The input as bytes, without a copy (valid during the call only).
inline QByteArray fuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}
