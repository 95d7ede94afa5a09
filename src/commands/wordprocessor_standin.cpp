// Stand-in until the word-processor panel and the spell checker are built: the panel's
// text goes out in one piece, the spell options are only kept.
#include "commands/wordprocessor.h"

#include "app/text8bit.h"
#include "link/senddata.h"
#include "shell/dataform.h"

#include <QTextEdit>

namespace {
SpellOptions spell;
}

void wpsend(const QByteArray& command) {
    senddata("\x01&WPSTART&");
    senddata(stringToWin1252(dataform().wpdatainput->toPlainText()) + '\r');
    if (command.isEmpty())
        senddata("&WPDONE&\r");
    else
        senddata("&WPDONECMD&\r" + command);
}

void wpok_Click() { wpsend(QByteArray()); }

void setLiveSpellCheck(int mode, int flag) {
    spell.mode = mode;
    spell.flag = flag;
}
void setSpellCapitals(bool on) { spell.capitals = on; }
SpellOptions spellOptions() { return spell; }
