/*
 * Turns one SQL script into the text for a chosen engine, line by line. Marker lines switch a keep
 * flag, lines of the other engine are blanked, and kept lines have their tokens replaced before
 * all are joined again. The caller passes in today's date, so the same inputs give the same SQL.
 */
#include "gateway/fixture.h"

#include <QList>
#include <QRegularExpression>

namespace kezhost::gateway {

namespace {

// Replaces the tokens of one line; false with *error on an unknown one.
bool expandTokens(const QByteArray& line, SqlEngine engine, const QDate& today, QByteArray* out, QString* error) {
    // Only capitals between two "@" signs count as a token, so other text with an "@" passes
    // through unchanged. Group 2 is the signed offset: "-3" for @DATE-3@, empty for @DATE@.
    static const QRegularExpression token(QStringLiteral("@([A-Z]+)([+-][0-9]+)?@"));
    const QString text = QString::fromUtf8(line);
    QString result;
    qsizetype at = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += text.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString name = m.captured(1);
        if (name == QLatin1String("DATE")) {
            const QDate d = today.addDays(m.captured(2).isEmpty() ? 0 : m.captured(2).toInt());
            result += QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
        } else if (name == QLatin1String("CRLF") && m.captured(2).isEmpty()) {
            // Written with the engine's character function: the script keeps its lines.
            result += engine == SqlEngine::Sqlite ? QStringLiteral("char(13, 10)") : QStringLiteral("(chr(13) || chr(10))");
        } else {
            *error = QStringLiteral("unknown token %1 in the fixture").arg(m.captured(0));
            return false;
        }
    }
    result += text.mid(at);
    *out = result.toUtf8();
    return true;
}

} // namespace

bool expandFixture(const QByteArray& script, SqlEngine engine, const QDate& today, QByteArray* sql, QString* error) {
    const QByteArray own = engine == SqlEngine::Sqlite ? QByteArrayLiteral("sqlite") : QByteArrayLiteral("postgres");
    bool keep = true;
    QList<QByteArray> lines = script.split('\n');
    // Lines left out stay as empty lines, so a failing statement has its line number
    // in the script.
    for (QByteArray& line : lines) {
        // Markers are checked even inside a block that is being left out; tokens there are not,
        // because such lines never reach expandTokens. That call passes the same line as input and
        // output, which works because expandTokens copies its input first and assigns the result
        // last.
        const QByteArray t = line.trimmed();
        if (t.startsWith("-- @")) {
            const QByteArray marker = t.mid(4);
            if (marker != "all" && marker != "sqlite" && marker != "postgres") {
                *error = QStringLiteral("unknown block marker %1 in the fixture").arg(QString::fromUtf8(t));
                return false;
            }
            keep = marker == "all" || marker == own;
            line.clear();
            continue;
        }
        if (!keep) line.clear();
        else if (!expandTokens(line, engine, today, &line, error)) return false;
    }
    *sql = lines.join('\n');
    return true;
}

} // namespace kezhost::gateway
