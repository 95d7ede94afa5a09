#pragma once
// One input through each file reader, as its fuzz program runs it; the regression
// tests replay kept inputs through the same functions.
#include "app/apperror.h"
#include "app/autosetup.h"
#include "app/base64.h"
#include "app/settings.h"
#include "app/text8bit.h"
#include "commandbar/barlayout.h"

#include <QByteArray>
#include <QString>

// The settings store reader. The input may begin with a look-up "key path|value name"
// ended by a NUL; without one a setting of the program's own key is looked up.
inline void fuzzSettingsInput(QByteArray text) {
    QString key = QString::fromLatin1(ConfigBaseKey), name = QStringLiteral("hostname");
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0 && nul < 512) {
        const QString query = QString::fromUtf8(text.left(nul));
        const qsizetype bar = query.lastIndexOf(u'|');
        if (bar >= 0) {
            key = query.left(bar);
            name = query.mid(bar + 1);
        }
        text = text.mid(nul + 1);
    }
    const RegValue v = readSettingsText(text, key, name);
    // what callers do with a value read
    (void)v.toString();
    (void)v.toInt();
    (void)v.isOne();
    (void)v.isEmpty();
}

// The autosetup.ini reader, with the Base64 decoding of encoded passwords that follows
// it at start-up.
inline void fuzzAutoSetupInput(const QByteArray& content) {
    const AutoSetupValues v = parseAutoSetup(content);
    if (!v.encrypt) return;
    for (const QString& password : {v.autopassword, v.autooperatorpassword}) {
        try {
            (void)win1252ToString(Base64Decode(stringToWin1252(password)));
        } catch (const AppError&) {
            // a password that is not Base64 is reported to the operator
        }
    }
}

// The command bar layout (as a layout, and the same bytes as an action list).
inline void fuzzCommandBarLayoutInput(const QByteArray& text) {
    const LayoutReadResult r = readBarLayout(text);
    if (r.layout) (void)r.layout->bars.size();
    (void)readActionList(text);
}
