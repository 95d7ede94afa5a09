#pragma once
// The word-processor panel's sends and the spell checker's options.
#include <QByteArray>

// Sends the panel's text: Chr(1) "&WPSTART&", the text with CR, then "&WPDONECMD&" CR
// and the command (a function-key string), or "&WPDONE&" CR when command is empty.
void wpsend(const QByteArray& command);
void wpok_Click();

// Live checking of the word-processor editor (mode 3 and flag 1 on, 0 and 0 off) and the
// capitals option.
void setLiveSpellCheck(int mode, int flag);
void setSpellCapitals(bool on);
struct SpellOptions {
    int mode = 0;
    int flag = 0;
    bool capitals = false;
};
SpellOptions spellOptions();
