/*
 * Runs a small two-screen application on a character terminal, building each screen as one byte
 * string and handing it to a send callback. input() splits the operator's bytes into clicks,
 * function keys and typed characters; typed characters gather in m_field until enter() reads them
 * according to m_screen. The screen is never read back, so m_screen and m_field must agree with
 * what was last drawn, and message() relies on both to place the cursor. start() or resume() comes
 * before input(), and after a log off input() consumes nothing more.
 */
#include "demoapp.h"

#include "clickreport.h"
#include "service.h"
#include "wyse.h"

#include <QDir>
#include <QFile>

namespace kezhost {

using namespace wyse;

namespace {
constexpr int kFieldRow = 20, kFieldCol = 12;        // menu selection
constexpr int kCustRow = 3, kCustCol = 16;           // inquiry key field
constexpr int kMessageRow = 22;
constexpr int kFieldMax = 8;
constexpr int kBoxLeft = 20, kBoxRight = 59;          // the menu's box
// The menu's choices: the row each stands on and what choosing it types.
struct MenuChoice {
    int row;
    const char* key;   // "F8": the function key
    const char* text;
};
constexpr MenuChoice kMenuChoices[] = {
    {8, "1", "1. CUSTOMER INQUIRY"}, {9, "2", "2. HELP"}, {10, "F8", "F8 LOG OFF"}};

// Cuts as well as pads, so text that is too long cannot push what follows it to the right.
QByteArray padded(const QByteArray& text, int width) {
    QByteArray t = text.left(width);
    if (t.size() < width) t += QByteArray(width - t.size(), ' ');
    return t;
}

// With "MAIN MENU" (9 characters) the left part is 70 wide, and 70 + 9 + 1 makes 80. The cut to 79
// drops just the closing blank.
QByteArray titleBar(const QByteArray& left, const QByteArray& right) {
    QByteArray line = padded(' ' + left, 80 - right.size() - 1) + right + ' ';
    return at(0, 0) + attr('4') + line.left(79) + attr('0');
}
} // namespace

DemoApp::DemoApp(QString dataDir, QString account, QString operatorName, Send send, Note note,
                 std::function<void()> logoff)
    : m_dataDir(std::move(dataDir)), m_account(account.toLatin1()), m_operator(operatorName.toLatin1()),
      m_send(std::move(send)), m_note(std::move(note)), m_logoff(std::move(logoff)) {}

// Does not wait for the identity: the menu goes out at once, and input() picks up the reply later
// because m_awaitingId starts out true.
void DemoApp::start() {
    m_send(identify());   // the terminal answers with its identity (QPM/QPT ...) and CR
    showMenu();
}

void DemoApp::resume() {
    // If this stayed true, a first key of Q would be held back as the possible start of an
    // identity reply.
    m_awaitingId = false;
    showMenu();
}

QByteArray DemoApp::menuScreen() const {
    QByteArray s = clear();
    s += titleBar("KEZ DEMONSTRATION", "MAIN MENU");
    s += at(2, 2) + "Operator: " + m_operator;
    s += box(4, kBoxLeft, 12, kBoxRight);
    s += at(5, 31) + attr('8') + "KEZ APPLICATIONS" + attr('0');
    s += rule(6, kBoxLeft, kBoxRight);
    // Rows come from the same table that click() searches, so a choice moved there is still hit
    // where it is drawn.
    for (const MenuChoice& choice : kMenuChoices) s += at(choice.row, 24) + choice.text;
    s += at(14, 20) + attr('p') + "Type a number and press Return, or click a choice." + attr('0');
    s += status("KEZ DEMO  Account:" + m_account + "  Operator " + m_operator);
    s += label('0', "HELP") + label('7', "LOG OFF");
    s += at(kFieldRow, 0) + "SELECTION: " + attr('8') + "  " + attr('0') + at(kFieldRow, kFieldCol);
    return s;
}

// The redrawn field is blank, so m_field is emptied with it; characters left over would count
// toward the next answer.
void DemoApp::showMenu() {
    m_screen = Screen::Menu;
    m_field.clear();
    m_send(menuScreen());
    m_note(QStringLiteral("screen menu"));
}

void DemoApp::showInquiry() {
    m_screen = Screen::Inquiry;
    m_field.clear();
    QByteArray s = clear();
    s += titleBar("KEZ DEMONSTRATION", "CUSTOMER INQUIRY");
    s += at(kCustRow, 2) + "CUSTOMER NO:";
    s += status("KEZ DEMO  Account:" + m_account + "  Customer inquiry");
    s += label('0', "HELP") + label('7', "BACK");
    s += at(kCustRow, kCustCol) + attr('8') + QByteArray(kFieldMax, ' ') + attr('0') + at(kCustRow, kCustCol);
    m_send(s);
    m_note(QStringLiteral("screen inquiry"));
}

// Rewrites the message row, then returns the cursor to just behind what is typed: with "10"
// entered on the inquiry screen that is column 16 + 2 = 18. Callers that discard the input must
// clear m_field first. An empty text only clears the row.
void DemoApp::message(const QByteArray& text, bool reverse) {
    QByteArray s = at(kMessageRow, 0) + clearToEol();
    if (!text.isEmpty()) s += at(kMessageRow, 2) + (reverse ? attr('4') + text + attr('0') : text);
    s += m_screen == Screen::Menu ? at(kFieldRow, kFieldCol + int(m_field.size()))
                                  : at(kCustRow, kCustCol + int(m_field.size()));
    m_send(s);
}

// Blanks the field on the screen only; m_field is left alone, so enter() clears it beforehand.
void DemoApp::fieldPrompt() {
    if (m_screen == Screen::Menu)
        m_send(at(kFieldRow, kFieldCol) + attr('8') + "  " + attr('0') + at(kFieldRow, kFieldCol));
    else
        m_send(at(kCustRow, kCustCol) + attr('8') + QByteArray(kFieldMax, ' ') + attr('0') + at(kCustRow, kCustCol));
}

// Scans the file anew for each inquiry, and the first matching line wins. A line reads
// number|name|address|city|balance, optionally followed by |number;date;amount,... for the
// invoices. A file that cannot be opened or exceeds 1 MiB gives false, just like an unknown
// number, so the operator sees NOT FOUND in both cases.
bool DemoApp::loadCustomer(const QByteArray& number, Customer* out) const {
    QFile f(QDir(m_dataDir).absoluteFilePath(QStringLiteral("customers.txt")));
    if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20)) return false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> p = line.split('|');
        if (p.size() < 5 || p[0] != number) continue;
        out->number = p[0];
        out->name = p[1];
        out->address = p[2];
        out->city = p[3];
        out->balance = p[4];
        if (p.size() > 5 && !p[5].isEmpty())
            for (const QByteArray& inv : p[5].split(',')) {
                const QList<QByteArray> f3 = inv.split(';');
                // Entries without exactly three parts are dropped; enter() reads parts 0 to 2
                // without checking the size.
                if (f3.size() == 3) out->invoices.append(f3);
            }
        return true;
    }
    return false;
}

// Acts on m_field, whether it was filled by typing or by click(). The trimmed copy is taken first
// because the branches below clear the field.
void DemoApp::enter() {
    const QByteArray value = m_field.trimmed();
    if (m_screen == Screen::Menu) {
        if (value == "1") {
            showInquiry();
        } else if (value == "2") {
            m_field.clear();
            fieldPrompt();
            message("1 CUSTOMER INQUIRY   F1 HELP   F8 LOG OFF");
        } else {
            m_field.clear();
            fieldPrompt();
            message("NOT A MENU OPTION", true);
        }
        return;
    }
    // Return on an empty field is the second way back to the menu, beside F8.
    if (value.isEmpty()) {
        showMenu();
        return;
    }
    Customer c;
    m_field.clear();
    if (!loadCustomer(value, &c)) {
        m_note(QStringLiteral("inquiry %1 not found").arg(QString::fromLatin1(value)));
        fieldPrompt();
        message("CUSTOMER " + value + " NOT FOUND", true);
        return;
    }
    m_note(QStringLiteral("inquiry %1").arg(QString::fromLatin1(value)));
    // Without this, a long invoice list of the previous customer would remain visible below a
    // shorter one.
    QByteArray s = at(5, 0) + "\x1bY";   // clear the lower part of the screen
    auto fieldLine = [&](int row, const QByteArray& label, const QByteArray& value) {
        s += at(row, 2) + attr('p') + label + attr('0') + at(row, kCustCol) + value;
    };
    fieldLine(5, "NAME", c.name);
    fieldLine(6, "ADDRESS", c.address);
    fieldLine(7, "CITY", c.city);
    fieldLine(8, "BALANCE", c.balance);
    // An empty list still counts as one row, for the NO OPEN INVOICES text. Three invoices give
    // bottom = 10 + 3 + 3 = 16, with the entries on rows 13 to 15.
    const int top = 10, bottom = top + 3 + int(qMax<qsizetype>(1, c.invoices.size()));
    s += box(top, 2, bottom, 50);
    s += at(top + 1, 4) + attr('8') + "INVOICE" + attr('0') + at(top + 1, 20) + attr('8') + "DATE" + attr('0') +
         at(top + 1, 36) + attr('8') + "AMOUNT" + attr('0');
    s += rule(top + 2, 2, 50);
    if (c.invoices.isEmpty()) s += at(top + 3, 4) + "NO OPEN INVOICES";
    for (int i = 0; i < c.invoices.size(); ++i) {
        const QList<QByteArray>& inv = c.invoices[i];
        s += at(top + 3 + i, 4) + inv[0] + at(top + 3 + i, 20) + inv[1] + at(top + 3 + i, 36) + inv[2];
    }
    m_send(s);
    fieldPrompt();
    // The number is only displayed: m_field is still empty, so the next key starts a new number
    // over it and a bare Return goes to the menu.
    m_send(at(kCustRow, kCustCol) + c.number + at(kCustRow, kCustCol));
    message("ENTER ANOTHER NUMBER, OR F8 TO GO BACK");
}

void DemoApp::functionKey(char key) {
    switch (key) {
    case '@':   // F1
        message(m_screen == Screen::Menu ? QByteArray("1 CUSTOMER INQUIRY   F8 LOG OFF")
                                         : QByteArray("TYPE A CUSTOMER NUMBER (1001-1003), F8 BACK"));
        return;
    case 'G':   // F8
        if (m_screen == Screen::Inquiry) {
            showMenu();
        } else {
            // Ends the loop in input(), so bytes that follow the log off stay unread in its
            // buffer.
            m_done = true;
            m_send(clear() + "LOGGED OFF\r\n");
            m_logoff();
        }
        return;
    default:
        message("KEY NOT USED HERE", true);
    }
}

void DemoApp::click(const ClickReport& report) {
    const QString where = QStringLiteral("%1 %2.%3").arg(QLatin1Char(report.button)).arg(report.col).arg(report.row);
    // On the menu a left click on a choice inside the box chooses it; any other click is
    // only noted.
    if (m_screen == Screen::Menu && report.button == 'p' && report.col > kBoxLeft && report.col < kBoxRight) {
        for (const MenuChoice& choice : kMenuChoices) {
            if (report.row != choice.row) continue;
            m_note(QStringLiteral("click %1 chooses %2").arg(where, QLatin1String(choice.key)));
            // "F8" is not an answer enter() accepts, it would report NOT A MENU OPTION, so this
            // choice goes through the function key path instead.
            if (choice.key[0] == 'F') {
                functionKey('G');
            } else {
                // Replaces whatever was half typed, so the click alone decides the choice.
                m_field = choice.key;
                enter();
            }
            return;
        }
    }
    m_note(QStringLiteral("click %1 ignored").arg(where));
}

// Returning early leaves an incomplete sequence at the front of data. The caller has to keep those
// bytes and call again with the new ones appended.
void DemoApp::input(QByteArray& data) {
    while (!data.isEmpty() && !m_done) {
        if (m_awaitingId) {
            if (data.size() < 2 && data[0] == 'Q') return;   // maybe the start of the reply
            if (data.startsWith("QP")) {
                const qsizetype cr = data.indexOf('\r');
                // A reply without its CR is awaited up to 40 bytes; from then on the first 40 are
                // taken as the whole reply.
                if (cr < 0 && data.size() < 40) return;
                const QByteArray reply = data.left(cr < 0 ? 40 : cr);
                data.remove(0, cr < 0 ? reply.size() : cr + 1);
                m_awaitingId = false;
                m_lastCR = cr >= 0;
                m_note(QStringLiteral("terminal id %1").arg(escapeBytes(reply, 40)));
                continue;
            }
            // Anything else means no identity is coming first; the same bytes go on to be read as
            // keys.
            m_awaitingId = false;
        }
        if (data[0] == '\x02') {
            ClickReport report;
            const ClickRead r = readClickReport(data, &report);
            // A result that is neither Partial nor Read falls through, and the lone control byte
            // is dropped further down.
            if (r == ClickRead::Partial) return;
            if (r == ClickRead::Read) {
                data.remove(0, ClickReportSize);
                m_lastCR = false;
                click(report);
                continue;
            }
        }
        const char c = data[0];
        // CR LF and CR NUL count as one Return, even when the second byte arrives in a later call.
        // Otherwise the LF would run enter() again, and on an emptied inquiry field that leads
        // back to the menu.
        if (m_lastCR && (c == '\n' || c == '\0')) {
            data.remove(0, 1);
            m_lastCR = false;
            continue;
        }
        m_lastCR = false;
        if (c == 1) {   // function key: SOH, key, CR
            const qsizetype cr = data.indexOf('\r');
            if (cr < 0) {
                if (data.size() > 3) data.remove(0, 1);   // not a key after all
                else return;
                continue;
            }
            // For SOH G CR the CR is at index 2 and the key is 'G'. SOH directly followed by CR
            // has no key, and 0 ends in the "not used" message.
            const char key = cr >= 2 ? data[1] : 0;
            data.remove(0, cr + 1);
            m_lastCR = true;
            functionKey(key);
            continue;
        }
        if (c == 27) {   // ESC and one key character (Page Up/Down, Insert)
            // A lone ESC waits for its second byte, which would otherwise be typed into the field.
            if (data.size() < 2) return;
            data.remove(0, 2);
            continue;
        }
        data.remove(0, 1);
        if (c == '\r' || c == '\n') {
            m_lastCR = c == '\r';
            enter();
        } else if (c == 8 || c == 127) {
            // Nothing is echoed for an empty field, which keeps the cursor from moving left out of
            // it.
            if (!m_field.isEmpty()) {
                m_field.chop(1);
                m_send("\b" + attr('8') + " " + attr('0') + "\b");
            }
        } else if (uchar(c) >= 32 && uchar(c) < 127) {
            // These limits match the blanks drawn for each field; further characters are neither
            // stored nor echoed.
            const int max = m_screen == Screen::Menu ? 2 : kFieldMax;
            if (m_field.size() < max) {
                m_field += char(QChar::toUpper(uint(uchar(c))));
                m_send(QByteArray(1, m_field.back()));
            }
        }
        // other control keys (arrows, Tab, Home) are not used by these screens
    }
}

} // namespace kezhost
