#include "demoapp_gui.h"

#include "clickreport.h"
#include "demoapp.h"
#include "guiproto.h"
#include "service.h"
#include "wyse.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace kezhost {

using namespace gui;

namespace {

constexpr int MaxCustomers = 500;
constexpr int MaxInvoices = 20;
constexpr int MaxAnswer = 80;          // longest answer line the demo reads
constexpr int InvoiceGrid = 1;         // host grid of the invoices
constexpr int GridRows = 6;            // invoice rows the grid shows
constexpr int CustomerRow = 3, CustomerCol = 17, CustomerLength = 8;
constexpr int SinceCol = 47;
constexpr int StatusRow = 22;
constexpr int MenuFieldRow = 15, MenuFieldCol = 32;
const QByteArray MenuScreen = "MAIN$MENU";
const QByteArray HostMenuScreen = "MAINMENU";
const QByteArray InquiryScreen = "CUST$INQUIRY";
const QByteArray KeepAlive = "\x01&KEEPALIVE&";

// Code page 437 line-drawing characters.
constexpr char TL = char(0xda), TR = char(0xbf), BL = char(0xc0), BR = char(0xd9), HZ = char(0xc4), VT = char(0xb3);

// A box frame from (top,left) to (bottom,right), corners included.
QByteArray frame(int top, int left, int bottom, int right) {
    const QByteArray line(right - left - 1, HZ);
    QByteArray b = lines(top, left, TL + line + TR);
    for (int r = top + 1; r < bottom; ++r) b += lines(r, left, QByteArray(1, VT)) + lines(r, right, QByteArray(1, VT));
    return b + lines(bottom, left, BL + line + BR);
}

Item item(const QByteArray& id, int row, int col, const QByteArray& text, int length = 0) {
    Item i;
    i.id = id;
    i.row = row;
    i.col = col;
    i.text = text;
    i.length = length;
    return i;
}

// Money as the data file writes it ("1,250.00"), zero or not.
bool isZero(const QByteArray& amount) {
    for (const char c : amount)
        if (c >= '1' && c <= '9') return false;
    return true;
}

// MM/DD/YY as a date (years 00-49 are 20xx).
QDate shortDate(const QByteArray& text) {
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return {};
    bool ok1 = false, ok2 = false, ok3 = false;
    const int m = text.mid(0, 2).toInt(&ok1), d = text.mid(3, 2).toInt(&ok2), y = text.mid(6, 2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) return {};
    return QDate(y < 50 ? 2000 + y : 1900 + y, m, d);
}

QByteArray statusText(const QByteArray& text) { return text.left(48).leftJustified(48, ' '); }

// The main menu's entries. The data-screen menu shows those marked for it as display items
// under their own numbers; the host menu screen sends them all as menu lines (number and
// text, key, flag, kind) numbered 1 up in list order, the numbers the front end's menu
// pane sends for its rows.
enum class Action { Inquiry, Help, Products, Customers, Vendors, CustomerList, LogOff };
struct MenuEntry {
    const char* number;
    const char* key;
    const char* text;
    int kind;            // 1: printable ("P" in the menu pane)
    Action action;
    const char* item;    // its display item on the data-screen menu ("": not there)
    int row;             // and its row there
    const char* help;
};
constexpr MenuEntry MenuEntries[] = {
    {"1", "CI", "Customer inquiry", 0, Action::Inquiry, "D4", 8,
     "Customer inquiry: a customer's address, balance and open invoices."},
    {"2", "HELP", "Help", 0, Action::Help, "D5", 9, "Help: what the menu's entries do."},
    {"3", "PL", "Product lookup", 0, Action::Products, "D8", 10,
     "Product lookup: the Products pane; a click on a row sends its code."},
    {"4", "CL", "Customer lookup", 0, Action::Customers, "D9", 11,
     "Customer lookup: the Customers pane; a click on a row sends its number."},
    {"5", "VL", "Vendor lookup", 0, Action::Vendors, "D10", 12,
     "Vendor lookup: the Vendors pane; a click on a row sends its number."},
    {"6", "CP", "Customer list", 1, Action::CustomerList, "", 0, "Customer list: printed by the host."},
    {"9", "OFF", "Log off", 0, Action::LogOff, "D6", 13, "Log off: the host ends the session."},
};
constexpr int MenuEntryCount = int(sizeof(MenuEntries) / sizeof(MenuEntries[0]));
const QByteArray MenuHelp = "1 inquiry, 3 to 5 lookups, 9 log off";
const QByteArray HostMenuHelp = "1 inquiry, 3 to 5 lookups, 7 log off";

// The number entry i goes by on the data-screen menu or on the host menu screen.
QByteArray entryNumber(int i, bool hostMenu) {
    return hostMenu ? QByteArray::number(i + 1) : QByteArray(MenuEntries[i].number);
}

// The entry a menu answer names by number or key, or -1.
int menuEntry(const QByteArray& answer, bool hostMenu) {
    for (int i = 0; i < MenuEntryCount; ++i)
        if (answer == entryNumber(i, hostMenu) || answer == MenuEntries[i].key) return i;
    return -1;
}

// The lookups: screen name, title, prompt, pane, the lookup command's letter and what a
// double-click puts before the code.
struct LookupScreen {
    const char* screen;
    const char* title;
    const char* prompt;
    const char* pane;
    char command;
    const char* doubleClick;
};
constexpr LookupScreen LookupScreens[] = {
    {"LOOKUP$PRODUCTS", "PRODUCT LOOKUP", "Product:", "Products", 'P', "$P"},
    {"LOOKUP$CUSTOMERS", "CUSTOMER LOOKUP", "Customer:", "Customers", 'C', "$C"},
    {"LOOKUP$VENDORS", "VENDOR LOOKUP", "Vendor:", "Vendors", 'V', "$V"},
};
constexpr int LookupRow = 6, LookupCol = 17, LookupLength = 12;

// The customer whose sales history the product lookup shows: the first of the generated
// rows when the host has them (--lookup-rows), else a customer of the test data.
QByteArray lookupCustomer() {
    return context().option(QStringLiteral("lookup-rows")).toInt() > 0 ? QByteArray("D000001") : QByteArray("C100");
}

} // namespace

GuiDemoApp::GuiDemoApp(QString dataDir, QString account, QString operatorName, Send send, Note note,
                       std::function<void()> logoff, bool hostMenu)
    : m_dataDir(std::move(dataDir)), m_account(account.toLatin1()), m_operator(operatorName.toLatin1()),
      m_note(std::move(note)), m_logoff(std::move(logoff)), m_hostMenu(hostMenu) {
    // A message the host put on the screen goes with its next output, as a host clears
    // its message line once the operator has answered.
    m_send = [this, send = std::move(send)](const QByteArray& out) {
        if (!m_panelShown) {
            send(out);
            return;
        }
        m_panelShown = false;
        send(clearError() + out);
    };
    m_customers = readCustomers(m_dataDir);
}

GuiDemoApp::~GuiDemoApp() = default;

QVector<GuiDemoApp::Customer> GuiDemoApp::readCustomers(const QString& dataDir) {
    QVector<Customer> out;
    QFile f(QDir(dataDir).absoluteFilePath(QStringLiteral("customers.txt")));
    if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20)) return out;
    while (!f.atEnd() && out.size() < MaxCustomers) {
        const QByteArray line = f.readLine(4096).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> p = line.split('|');
        if (p.size() < 5 || p[0].isEmpty()) continue;
        Customer c{p[0].left(CustomerLength), p[1].left(30), p[2].left(30), p[3].left(30), p[4].left(12), {}};
        if (p.size() > 5 && !p[5].isEmpty())
            for (const QByteArray& inv : p[5].split(',')) {
                const QList<QByteArray> f3 = inv.split(';');
                if (f3.size() == 3 && c.invoices.size() < MaxInvoices)
                    c.invoices.append({f3[0].left(12), f3[1].left(8), f3[2].left(12)});
            }
        out.append(c);
    }
    return out;
}

QVector<GuiDemoApp::Invoice> GuiDemoApp::invoicesSince(const QVector<Invoice>& all, const QByteArray& since,
                                                         bool* valid) {
    *valid = true;
    if (since.isEmpty()) return all;
    const QDate from = shortDate(since);
    if (!from.isValid()) {
        *valid = false;
        return {};
    }
    QVector<Invoice> out;
    for (const Invoice& i : all)
        if (const QDate d = shortDate(i.date); d.isValid() && d >= from) out.append(i);
    return out;
}

QByteArray GuiDemoApp::menuScreen() const {
    if (m_hostMenu) {
        // A host menu screen (no "$" in its name): a title and the entries as menu lines.
        QByteArray s = load(HostMenuScreen) + at(2, 31) + "KEZ DEMONSTRATION\r\n";
        for (int i = 0; i < MenuEntryCount; ++i) {
            const MenuEntry& e = MenuEntries[i];
            s += at(4 + i, 4) + entryNumber(i, true).rightJustified(2, ' ') + ". " + e.text + '\x04' + e.key +
                 "\x04" "1\x04" + QByteArray::number(e.kind) + "\r\n";
        }
        return s + menuField() + end();
    }
    QByteArray s = load(MenuScreen) + resetItems() + attr('0');
    Item title = item("D1", 1, 31, "KEZ DEMONSTRATION", 20);
    title.colour = "1";
    s += display(title);
    s += display(item("D2", 3, 3, "Account " + m_account + "   Operator " + m_operator));
    s += frame(5, 20, 14, 60);
    s += display(item("D3", 6, 32, "KEZ APPLICATIONS"));
    for (const MenuEntry& e : MenuEntries) {
        if (!*e.item) continue;
        Item entry = item(e.item, e.row, 25, QByteArray(e.number) + ". " + e.text);
        entry.link = e.action == Action::Inquiry ? 1 : 0;
        s += display(entry);
    }
    s += display(item("D7", 22, 3, "Type a number and press Enter."));
    s += attr('p') + prompt(item("I1", MenuFieldRow, 20, "Selection:"));
    return s + menuField() + end();
}

QByteArray GuiDemoApp::menuField() const {
    return attr('0') + at(MenuFieldRow, MenuFieldCol) + fieldValue(m_hostMenu ? 8 : 2, m_hostMenu ? 8 : 2) +
           fieldRequest('1');
}

QByteArray GuiDemoApp::lookupScreen(Lookup which) const {
    const LookupScreen& l = LookupScreens[int(which)];
    QByteArray s = load(l.screen) + resetItems() + attr('0');
    Item title = item("D1", 1, 31, l.title, 20);
    title.colour = "1";
    s += display(title);
    s += display(item("D2", 3, 3, QByteArray("A click on a row of the ") + l.pane + " pane sends its code here;"));
    s += display(item("D3", 4, 3, QByteArray("a double-click sends it behind ") + l.doubleClick + ". Or type a code."));
    s += display(item("D5", 22, 3, "Enter on an empty field or F8: back to the menu."));
    s += attr('p') + prompt(item("I1", LookupRow, 3, l.prompt));
    return s + lookupCommand(which) + lookupField() + end();
}

// X: the lookup opened for a pick (the product lookup with the demo customer's sales).
QByteArray GuiDemoApp::lookupCommand(Lookup which) {
    const LookupScreen& l = LookupScreens[int(which)];
    const QByteArray argument = which == Lookup::Products ? lookupCustomer() + '|' : QByteArray();
    return command('X', l.command + argument + '\x04');
}

QByteArray GuiDemoApp::lookupField() const {
    return attr('0') + at(LookupRow, LookupCol) + fieldValue(LookupLength, LookupLength) + fieldRequest('1', true);
}

QByteArray GuiDemoApp::inquiryScreen() const {
    QByteArray s = load(InquiryScreen) + resetItems() + attr('0');
    Item title = item("D1", 1, 31, "CUSTOMER INQUIRY", 20);
    title.colour = "1";
    s += display(title);
    s += frame(6, 16, 9, 50);   // round the address
    s += display(item("D9", 23, 3, "Customer 1001 to 1003, ? for a list, F8 for the menu."));
    s += attr('p');
    s += prompt(item("I1", CustomerRow, 3, "Customer No:"));
    s += prompt(item("I2", 5, 3, "Name:"));
    s += prompt(item("I3", 7, 3, "Address:"));
    s += prompt(item("I4", 10, 3, "Balance:"));
    s += attr('0') + at(CustomerRow, CustomerCol) + fieldValue(CustomerLength, CustomerLength) + fieldRequest('1', true);
    return s + end();
}

// The invoice cells and the status line of a customer (rows past the list blank).
static QByteArray invoiceCells(const QVector<GuiDemoApp::Invoice>& list) {
    QByteArray s;
    for (int r = 0; r < GridRows; ++r) {
        const bool has = r < list.size();
        s += at(12 + r, 4) + cell(InvoiceGrid, r + 1, 1, has ? list[r].number : QByteArray());
        s += at(12 + r, 4) + cell(InvoiceGrid, r + 1, 2, has ? list[r].date : QByteArray());
        s += at(12 + r, 4) + cell(InvoiceGrid, r + 1, 3, has ? list[r].amount : QByteArray());
    }
    return s;
}

QByteArray GuiDemoApp::customerUpdate(const Customer& c) const {
    QByteArray s = attr('0');
    s += display(item("D6", CustomerRow, CustomerCol, c.number, CustomerLength));
    s += display(item("D2", 5, CustomerCol, c.name, 30));
    s += display(item("D3", 7, 18, c.address, 30));
    s += display(item("D4", 8, 18, c.city, 30));
    Item balance = item("D5", 10, CustomerCol, c.balance, 12);
    balance.align = "R";
    balance.colour = isZero(c.balance) ? "0" : "1";
    s += display(balance);
    Item grid = item("G1", 12, 3, "invoices", 50);
    grid.grid = InvoiceGrid;
    grid.place = true;
    // Twips on the application window at its designed size, 12135 by 6240 twips for 84
    // columns and 26 rows: 58 columns and 9 rows from column 3, row 12 (the item's place),
    // clear of the balance above and the status line below.
    grid.gridLeft = 433;
    grid.gridTop = 2880;
    grid.gridWidth = 8379;
    grid.gridHeight = 2160;
    s += display(grid);
    s += invoiceCells(c.invoices);
    const QByteArray due = QByteArray::number(c.invoices.size()) + (c.invoices.size() == 1 ? " OPEN INVOICE" : " OPEN INVOICES");
    s += attr('4') + reverse(item("R1", StatusRow, 3, statusText(due + ", BALANCE " + c.balance))) + attr('0');
    s += attr('p') + prompt(item("I5", CustomerRow, 40, "Since:"));
    s += attr('0') + at(CustomerRow, SinceCol) + fieldValue(8, 8, "MM/DD/YY") + fieldRequest('1');
    return s + mode('2') + end();
}

QByteArray GuiDemoApp::filterUpdate(const Customer& c, const QByteArray& since) const {
    bool valid = true;
    const QVector<Invoice> list = invoicesSince(c.invoices, since, &valid);
    QByteArray s = attr('0') + invoiceCells(list);
    const QByteArray text = !valid           ? "NOT A DATE: " + since.left(10)
                            : since.isEmpty() ? QByteArray::number(list.size()) + " OPEN INVOICES"
                                              : QByteArray::number(list.size()) + " OPEN SINCE " + since;
    s += attr('4') + reverse(item("R1", StatusRow, 3, statusText(text))) + attr('0');
    s += at(CustomerRow, CustomerCol) + fieldValue(CustomerLength, CustomerLength) + fieldRequest('1', true);
    return s + mode('2') + end();
}

QByteArray GuiDemoApp::pickList() const {
    QByteArrayList rows;
    for (const Customer& c : m_customers) {
        rows.append(c.number + "  " + c.name + '~');   // a heading per customer
        rows.append(c.city);                            // and its city under it
    }
    return gui::pickList('1', "Customers", rows) + end();
}

void GuiDemoApp::start() { m_send(wyse::identify()); }

void GuiDemoApp::showMenu() {
    m_step = Step::Menu;
    m_ackToMenu = false;
    m_current = -1;
    m_send(menuScreen());
    m_note(QStringLiteral("screen menu"));
}

void GuiDemoApp::showInquiry() {
    m_step = Step::CustomerNo;
    m_current = -1;
    m_send(inquiryScreen());
    m_note(QStringLiteral("screen inquiry"));
}

void GuiDemoApp::askCustomer(const QByteArray& output) {
    m_step = Step::CustomerNo;
    m_send(output + at(CustomerRow, CustomerCol) + fieldValue(CustomerLength, CustomerLength) +
           fieldRequest('1', true) + end());
}

void GuiDemoApp::showCustomer(int index, const QByteArray& output) {
    m_current = index;
    m_step = Step::Since;
    const Customer& c = m_customers[index];
    m_send(output + customerUpdate(c));
    m_note(QStringLiteral("screen customer %1").arg(QString::fromLatin1(c.number)));
}

void GuiDemoApp::notFound(const QByteArray& number) {
    m_step = Step::ErrorAck;
    m_ackToMenu = false;
    m_send(error(1, 24, "CUSTOMER " + number + " NOT FOUND") + end());
    m_note(QStringLiteral("screen error %1 not found").arg(escapeBytes(number, 20)));
}

void GuiDemoApp::logOff() {
    m_step = Step::Done;
    m_logoff();   // the host closes the link
}

void GuiDemoApp::showLookup(Lookup which) {
    m_step = Step::Lookup;
    m_lookup = which;
    m_current = -1;
    m_send(lookupScreen(which));
    m_note(QStringLiteral("screen lookup %1").arg(QString::fromLatin1(LookupScreens[int(which)].pane).toLower()));
}

// A pick of the lookup (its first column, behind its prefix after a double-click) or a
// typed code: shown on the screen, and the field asked again.
void GuiDemoApp::lookupAnswer(const QByteArray& text) {
    if (text.isEmpty()) {
        showMenu();
        return;
    }
    const QByteArray prefix = LookupScreens[int(m_lookup)].doubleClick;
    const bool doubleClick = text.startsWith(prefix);
    const QByteArray code = doubleClick ? text.mid(prefix.size()) : text;
    const QByteArray shown = "Received " + code.left(LookupLength) + (doubleClick ? " (double-click)" : "");
    // The pick put the lookup away: it is opened again for the next one.
    m_send(attr('0') + display(item("D4", 8, 3, shown, 60)) + lookupCommand(m_lookup) + lookupField() + mode('2') +
           end());
    m_note(QStringLiteral("lookup pick %1").arg(escapeBytes(text, MaxAnswer)));
}

void GuiDemoApp::menuMessage(const QByteArray& text, bool red) {
    if (m_hostMenu) {
        // The menu is in the dashboard: a message box, answered with CR, then the menu again.
        m_step = Step::ErrorAck;
        m_ackToMenu = true;
        m_send(error(1, 24, text, red) + end());
    } else {
        m_send(error(20, 17, text, red) + menuField() + end());
        m_panelShown = true;
    }
    m_note(QStringLiteral("screen menu message"));
}

void GuiDemoApp::choose(int entry) {
    const MenuEntry& e = MenuEntries[entry];
    switch (e.action) {
    case Action::Inquiry: showInquiry(); return;
    case Action::Help: menuMessage(m_hostMenu ? HostMenuHelp : MenuHelp, false); return;
    case Action::Products: showLookup(Lookup::Products); return;
    case Action::Customers: showLookup(Lookup::Customers); return;
    case Action::Vendors: showLookup(Lookup::Vendors); return;
    case Action::CustomerList: menuMessage("The customer list went to the host's printer.", false); return;
    case Action::LogOff: logOff(); return;
    }
}

// A menu answer: an entry's number or key (a shortcut, a history or find entry), or a key
// and a selection (a key indicator's drill, "CI;1"), "?n" and "^n" (help on entry n), "%n" (print it), HOME, the find
// search, or a menu code of the key indicator settings or the task maintenance.
void GuiDemoApp::menuAnswer(const QByteArray& text) {
    if (text == "HOME") {
        showMenu();
        return;
    }
    if (text == "FIND_MENU") {
        m_step = Step::FindText;
        return;
    }
    if (text == "001825") {
        menuMessage("Key indicator settings are not part of this demo.", false);
        return;
    }
    if (text == "001865") {
        m_step = Step::TaskNo;
        return;
    }
    if (text.size() > 1 && (text[0] == '?' || text[0] == '^' || text[0] == '%')) {
        const int i = menuEntry(text.mid(1), m_hostMenu);
        if (i < 0 || text.mid(1) != entryNumber(i, m_hostMenu)) {
            menuMessage("Not a menu choice", true);
        } else if (text[0] != '%') {
            menuMessage(MenuEntries[i].help, false);
        } else {
            MenuEntries[i].kind == 1 ? choose(i) : menuMessage("This entry does not print.", true);
        }
        return;
    }
    // A menu command with a selection ("CI;1", a key indicator's drill) names its entry.
    const qsizetype semi = text.indexOf(';');
    const int i = menuEntry(semi < 0 ? text : text.left(semi), m_hostMenu);
    if (i >= 0 && (m_hostMenu || *MenuEntries[i].item)) {
        choose(i);
        return;
    }
    menuMessage("Not a menu choice", true);
}

void GuiDemoApp::answer(const QByteArray& text) {
    switch (m_step) {
    case Step::Menu:
        menuAnswer(text);
        return;
    case Step::Lookup:
        lookupAnswer(text);
        return;
    case Step::FindText: {
        // The find answer: the entries whose text holds the search, then the menu's field.
        QByteArrayList rows;
        for (const MenuEntry& e : MenuEntries)
            if (!text.isEmpty() && QByteArray(e.text).toUpper().contains(text))
                rows.append(QByteArray(e.text) + '|' + e.key);
        m_step = Step::Menu;
        m_send(command('K', rows.join(',') + '\x04') + menuField() + end());
        m_note(QStringLiteral("find %1: %2 found").arg(escapeBytes(text, MaxAnswer)).arg(rows.size()));
        return;
    }
    case Step::TaskNo:
        menuMessage("Task " + text.left(10) + ": the host's task maintenance is not part of this demo.", false);
        return;
    case Step::CustomerNo: {
        if (text == "?") {
            m_step = Step::Pick;
            m_send(pickList());
            m_note(QStringLiteral("screen pick list"));
            return;
        }
        if (text.isEmpty()) {
            showMenu();
            return;
        }
        for (int i = 0; i < m_customers.size(); ++i)
            if (m_customers[i].number == text) {
                showCustomer(i);
                return;
            }
        notFound(text);
        return;
    }
    case Step::Since:
        if (m_current >= 0) {
            m_send(filterUpdate(m_customers[m_current], text));
            m_note(QStringLiteral("screen filter %1").arg(escapeBytes(text, 20)));
        }
        m_step = Step::CustomerNo;
        return;
    case Step::ErrorAck:
        if (m_ackToMenu) showMenu();
        else askCustomer();
        return;
    case Step::Pick: {
        // The list is closed first (L9): a pick leaves the front end's list open to host
        // text until then. A heading row or the city row under it picks that customer.
        const QByteArray close = command('L', "9\x04");
        bool ok = false;
        const int row = text.toInt(&ok);
        if (ok && row >= 0 && row / 2 < m_customers.size()) {
            showCustomer(row / 2, close);
        } else {
            m_note(QStringLiteral("pick list closed"));
            askCustomer(close);
        }
        return;
    }
    case Step::Identity:
    case Step::Done:
        return;
    }
}

void GuiDemoApp::functionKey(char key) {
    if (key == 'G') {   // F8: back to the menu (the menu asks again)
        showMenu();
        return;
    }
    // Other keys are not used here: the field is asked for again.
    switch (m_step) {
    case Step::Menu:
    case Step::FindText:
    case Step::TaskNo: showMenu(); return;
    case Step::Lookup: m_send(lookupField() + end()); return;
    case Step::CustomerNo:
    case Step::Since: askCustomer(); return;
    default: return;
    }
}

void GuiDemoApp::input(QByteArray& data) {
    if (m_wyse) {
        m_wyse->input(data);
        return;
    }
    for (qsizetype k; (k = data.indexOf(KeepAlive)) >= 0;) data.remove(k, KeepAlive.size());
    while (!data.isEmpty() && m_step != Step::Done) {
        // Bytes the answers do not use: LF or NUL after a CR, a keep-alive's start.
        if (data[0] == '\n' || data[0] == '\0') {
            data.remove(0, 1);
            continue;
        }
        if (data[0] == '\x02') {   // a click in the terminal: no answer
            ClickReport click;
            const ClickRead r = readClickReport(data, &click);
            if (r == ClickRead::Partial) return;
            if (r == ClickRead::Read) {
                data.remove(0, ClickReportSize);
                m_note(QStringLiteral("click %1 %2.%3 ignored").arg(QLatin1Char(click.button)).arg(click.col).arg(click.row));
                continue;
            }
        }
        const qsizetype cr = data.indexOf('\r');
        if (cr < 0) {
            if (data.size() > MaxAnswer) data.clear();   // not an answer: dropped
            return;
        }
        const QByteArray line = data.left(cr);
        data.remove(0, cr + 1);
        m_note(QStringLiteral("answer %1").arg(escapeBytes(line + '\r', MaxAnswer)));
        if (m_step == Step::Identity) {
            if (line.startsWith("QPT")) {
                m_send(levelCheck() + mode('1'));
                showMenu();
            } else {
                // Not a front end that draws host screens: the Wyse 60 demo.
                m_note(QStringLiteral("terminal mode"));
                m_wyse = std::make_unique<DemoApp>(m_dataDir, QString::fromLatin1(m_account),
                                                   QString::fromLatin1(m_operator), m_send, m_note, m_logoff);
                m_wyse->resume();
                m_wyse->input(data);
            }
            continue;
        }
        if (line.size() >= 2 && line[0] == '\x01') {
            functionKey(line[1]);
            continue;
        }
        answer(line.trimmed().toUpper());
    }
}

} // namespace kezhost
