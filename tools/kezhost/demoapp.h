#pragma once
// The demo application after login: a Kez main menu and a customer inquiry drawn in Wyse 60,
// answering the operator's keys (digits, Return, Backspace, F1 help, F8 back / log off) and
// clicks (a click on a menu choice chooses it).

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

namespace kezhost {

struct ClickReport;

class DemoApp {
public:
    using Send = std::function<void(const QByteArray&)>;
    using Note = std::function<void(const QString&)>;
    DemoApp(QString dataDir, QString account, QString operatorName, Send send, Note note, std::function<void()> logoff);

    void start();
    // Starts without asking the identity (it was asked and answered already).
    void resume();
    // Reads the operator's keys; consumes what it used from the front of data.
    void input(QByteArray& data);

    // The first screen (menu) exactly as start() sends it after the identity request.
    QByteArray menuScreen() const;

private:
    enum class Screen { Menu, Inquiry };
    struct Customer {
        QByteArray number, name, address, city, balance;
        QVector<QList<QByteArray>> invoices;   // number, date, amount
    };

    void showMenu();
    void showInquiry();
    void enter();
    void functionKey(char key);
    void click(const ClickReport& report);
    void message(const QByteArray& text, bool reverse = false);
    void fieldPrompt();
    bool loadCustomer(const QByteArray& number, Customer* out) const;

    QString m_dataDir;
    QByteArray m_account, m_operator;
    Send m_send;
    Note m_note;
    std::function<void()> m_logoff;
    Screen m_screen = Screen::Menu;
    QByteArray m_field;
    bool m_awaitingId = true;
    bool m_lastCR = false;
    bool m_done = false;
};

} // namespace kezhost
