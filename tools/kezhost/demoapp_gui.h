#pragma once
// The demo application in GUI mode: after the login it asks the terminal's identity; a
// front end that answers "QPT" gets the level check, GUI mode and host screens (a main menu
// data screen, a customer inquiry with a grid of invoices, a date filter, a pick list and
// error messages); any other answer gets the Wyse 60 demo.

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
               std::function<void()> logoff);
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

private:
    enum class Step { Identity, Menu, CustomerNo, Since, ErrorAck, Pick, Done };

    void answer(const QByteArray& text);
    void functionKey(char key);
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
    std::unique_ptr<DemoApp> m_wyse;
};

} // namespace kezhost
