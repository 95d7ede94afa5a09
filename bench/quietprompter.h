#pragma once
// The benchmarks' prompter: a box would wait for an answer, so every one is counted and
// answered with Ignore (an input box is cancelled); the last message's text is kept.
#include "core/prompter.h"

#include <QString>

class QuietPrompter : public Prompter {
public:
    int boxes = 0;
    QString last;
    int msgBox(const QString& text, int, const QString&) override {
        ++boxes;
        last = text;
        return vbIgnore;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, bool) override {
        ++boxes;
        return std::nullopt;
    }
};
