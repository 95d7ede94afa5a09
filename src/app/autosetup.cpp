#include "app/autosetup.h"

#include "core/apperror.h"
#include "core/base64.h"
#include "core/emulmain.h"
#include "core/text8bit.h"
#include "core/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// The file's text: UTF-8 (a leading byte-order mark dropped) when it is valid UTF-8,
// otherwise the Windows code page the file was written in.
QString decodeFile(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return win1252ToString(bytes);
}

// Cuts the text into items: an item ends at a comma or a line end (CR, LF or CR LF);
// blanks before an item are skipped; an item that begins with a double quote runs to
// the next double quote (commas and line ends included) and the rest up to the next
// comma or line end is dropped; blanks at the end of an unquoted item are not part of
// it. One pass over the text.
template <class Fn>
void forEachItem(const QString& text, Fn&& fn) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const auto skipDelimiter = [&] {
        if (i >= n) return;
        if (text[i] == u',' || text[i] == u'\n') {
            ++i;
        } else if (text[i] == u'\r') {
            ++i;
            if (i < n && text[i] == u'\n') ++i;
        }
    };
    while (i < n) {
        while (i < n && isBlank(text[i])) ++i;
        if (i >= n) break;
        QString item;
        if (text[i] == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            item = text.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && text[i] != u'\r' && text[i] != u'\n') ++i;
            qsizetype end = i;
            while (end > start && isBlank(text[end - 1])) --end;
            item = text.mid(start, end - start);
        }
        skipDelimiter();
        fn(item);
    }
}

}  // namespace

AutoSetupValues parseAutoSetup(const QByteArray& content) {
    AutoSetupValues v;
    const QString text = decodeFile(content.left(AutoSetupMaxBytes));
    forEachItem(text, [&](const QString& item) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0) return;
        const QString key = item.left(eq).toUpper();
        const QString value = item.mid(eq + 1);
        if (key == QLatin1String("HOSTNAME")) v.autohostname = value;
        else if (key == QLatin1String("USERNAME")) v.autousername = value;
        else if (key == QLatin1String("PASSWORD")) v.autopassword = value;
        else if (key == QLatin1String("PORT")) v.autoport = value;
        else if (key == QLatin1String("PROTOCOL")) v.autoprotocol = value;
        else if (key == QLatin1String("ACCOUNT")) v.autoaccount = value;
        else if (key == QLatin1String("OPERATOR")) v.autooperator = value;
        else if (key == QLatin1String("OPERATORPASSWORD")) v.autooperatorpassword = value;
        else if (key == QLatin1String("LOGINSTYLE")) v.autologinstyle = value;
        else if (key == QLatin1String("DASHMODE")) v.autodashmode = value;
        else if (key == QLatin1String("ENCRYPT") && value == QLatin1String("Y")) v.encrypt = true;
    });
    return v;
}

QString autoSetupPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
        .absoluteFilePath(QStringLiteral("autosetup.ini"));
}

void ReadAutoSetup() {
    EMULMAIN& e = emul();
    QString* const fields[] = {&e.autohostname, &e.autousername,         &e.autopassword,   &e.autoport,
                               &e.autoprotocol, &e.autoaccount,          &e.autooperator,   &e.autooperatorpassword,
                               &e.autologinstyle, &e.autodashmode};
    for (QString* f : fields) f->clear();

    const QString path = autoSetupPath();
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile() || fi.isHidden()) return;

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(errnum::PathFileAccess, QStringLiteral("Path/File access error"), QStringLiteral("ReadAutoSetup"));
    const QByteArray bytes = f.read(AutoSetupMaxBytes);
    if (f.error() != QFileDevice::NoError)
        throw AppError(errnum::PathFileAccess, QStringLiteral("Path/File access error"), QStringLiteral("ReadAutoSetup"));
    f.close();

    const AutoSetupValues v = parseAutoSetup(bytes);
    e.autohostname = v.autohostname;
    e.autousername = v.autousername;
    e.autopassword = v.autopassword;
    e.autoport = v.autoport;
    e.autoprotocol = v.autoprotocol;
    e.autoaccount = v.autoaccount;
    e.autooperator = v.autooperator;
    e.autooperatorpassword = v.autooperatorpassword;
    e.autologinstyle = v.autologinstyle;
    e.autodashmode = v.autodashmode;
    DoEvents();

    // Encoded passwords: a bad one stops here (the failure goes to the caller), the
    // values stored so far stay.
    if (v.encrypt) {
        if (!e.autopassword.isEmpty())
            e.autopassword = win1252ToString(Base64Decode(stringToWin1252(e.autopassword)));
        if (!e.autooperatorpassword.isEmpty())
            e.autooperatorpassword = win1252ToString(Base64Decode(stringToWin1252(e.autooperatorpassword)));
    }
}
