#pragma once
// Fields of the shared state block that this subsystem owns, beyond the start-up
// values in core/state/appstate.h. Plain Qt Core types only: every subsystem includes this.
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
    // Highest pool index a full drawing has assigned so far (labels, prompts, reverse
    // fields); never lowered.
    int maxcontrolindex = 0;
    // The shared loop counter (the grid refresh of a full drawing counts in it).
    int loopcounter = 0;
    // Rows the word-processor panel's text area was asked for by the last field request;
    // every drawing sizes the panel from it.
    int wprows = 0;
};
