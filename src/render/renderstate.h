#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in app/appstate.h. Plain Qt Core types only: every subsystem includes this.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

struct RenderState {
    // The drawing's per-slot counts (slots 0..52): box shapes and box records in use,
    // dim labels, reverse fields and display labels.
    std::array<int, 53> boxused{};
    std::array<int, 53> boxcount{};
    std::array<int, 53> dimused{};
    std::array<int, 53> reverseused{};
    std::array<int, 53> normalused{};
};
