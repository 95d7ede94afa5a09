#pragma once
// The demo application in GUI mode: after the login it asks the terminal's identity; a
// front end that answers "QPT" gets the level check, GUI mode and host screens (a main menu,
// a customer inquiry with a grid of invoices, a date filter, a pick list, error messages, and
// screens that open the product, customer and vendor lookups and take their picks); any
// other answer gets the Wyse 60 demo. The main menu is a data screen with a selection field,
// or, with hostMenu, a host menu screen that the front end lists in its dashboard's menu pane
// (its entries chosen by number or key, help, print, home, the find search, and the menu
// codes of the key indicator settings and the task maintenance).

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace kezhost {

class DemoApp;

class GuiDemoApp {
public:
    using Send = std::function<void(const QByteArray&)>;
    using Note = std::function<void(const QString&)>;
    GuiDemoApp(QString dataDir, QString account, QString operatorName, Send send, Note note,
               std::function<void()> logoff, bool hostMenu = false);
    ~GuiDemoApp();

    void start();
    // Reads the front end's answers; consumes what it used from the front of data.
    void input(QByteArray& data);

    struct Invoice {
        QByteArray number, date, amount;   // date MM/DD/YY
    };
    struct Customer {
        QByteArray number, name, address, city, balance;
        QVector<Invoice> invoices;
    };
    // The customers of customers.txt (at most a few hundred; a bad line is skipped).
    static QVector<Customer> readCustomers(const QString& dataDir);
    // Invoices dated on or after `since` (MM/DD/YY); all of them for an empty date, none
    // for a date that is not one.
    static QVector<Invoice> invoicesSince(const QVector<Invoice>& all, const QByteArray& since, bool* valid);

    // Screens as the host writes them (for the tests of the bytes).
    QByteArray menuScreen() const;
    QByteArray inquiryScreen() const;
    QByteArray customerUpdate(const Customer& c) const;
    QByteArray filterUpdate(const Customer& c, const QByteArray& since) const;
    QByteArray pickList() const;
    // The lookups the menu opens: the screen that waits for a pick, with the lookup command.
    enum class Lookup { Products, Customers, Vendors };
    QByteArray lookupScreen(Lookup which) const;

private:
    enum class Step { Identity, Menu, CustomerNo, Since, ErrorAck, Pick, Lookup, FindText, TaskNo, Done };

    void answer(const QByteArray& text);
    void functionKey(char key);
    void menuAnswer(const QByteArray& text);
    void choose(int entry);   // an index of the menu's entries
    void menuMessage(const QByteArray& text, bool red);
    void showLookup(Lookup which);
    void lookupAnswer(const QByteArray& text);
    QByteArray menuField() const;     // the menu's selection field and its request
    QByteArray lookupField() const;   // the lookup screen's code field and its request
    static QByteArray lookupCommand(Lookup which);
    void showMenu();
    void showInquiry();
    void askCustomer(const QByteArray& output = {});
    void showCustomer(int index, const QByteArray& output = {});
    void notFound(const QByteArray& number);
    void logOff();

    QString m_dataDir;
    QByteArray m_account, m_operator;
    Send m_send;
    Note m_note;
    std::function<void()> m_logoff;
    Step m_step = Step::Identity;
    QVector<Customer> m_customers;
    int m_current = -1;            // customer on show
    bool m_hostMenu = false;       // the main menu is a host menu screen
    bool m_ackToMenu = false;      // the message being answered returns to the menu
    bool m_panelShown = false;     // a message stands on the screen until the next output
    Lookup m_lookup = Lookup::Products;   // the lookup screen on show
    std::unique_ptr<DemoApp> m_wyse;
};

} // namespace kezhost
