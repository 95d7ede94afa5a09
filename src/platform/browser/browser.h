#pragma once
// The embedded browser control: opens addresses and runs scripts in its page. The
// engine starts on first use, so a window that holds the control costs nothing until
// the control is used.
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class Browser : public QWidget {
    Q_OBJECT
public:
    explicit Browser(QWidget* parent = nullptr);
    ~Browser() override;

    // False when this build has no browser engine.
    static bool engineBuiltIn();
    // Off: the control answers every use with "not available" instead of starting the
    // engine (programs that must not start it, such as the fuzz targets).
    static void setEngineAllowed(bool allowed);

    // Opens an address; the page loads in the background. A bare path opens the file.
    void navigate(const QString& address);
    // The address last asked for (empty before the first navigate).
    QString address() const;

    // Runs script in the page with data as its variable `data` (a JSON string argument,
    // never pasted into the script text) and gives the script's value as text: "" for
    // nothing, objects and arrays as JSON. Waits, letting the message loop run, for a
    // page that is still loading and then for the answer, at most timeoutMs in all.
    // A script that throws, a missing engine and no answer in time raise AppError.
    QString runScript(const QString& script, const QString& data, int timeoutMs = 10000);

    // The wrapper that carries script and data into the page (pure; tested alone).
    static QString wrapScript(const QString& script, const QString& data);

    // Waits until the current page has loaded (true) or timeoutMs passed (false).
    bool waitLoaded(int timeoutMs);

    // An event a page raised with kezEvent(name, source), and the value of the page's
    // element dataElementId at that moment (nullopt when the page has no such element;
    // "" when the element has no value).
    struct PageEvent {
        QString name;
        QString source;
        std::optional<QString> data;
    };
    using PageEventListener = std::function<void(const PageEvent&)>;
    // Pages get the function kezEvent(name, source) from the start of every document.
    // Events reach the listener in the order raised, one at a time: the next one waits
    // until the listener has returned. Scripts stay switched on.
    void setPageEventListener(const QString& dataElementId, PageEventListener listener);
    // The script that reads the element's value (pure; tested alone).
    static QString dataElementScript(const QString& dataElementId);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void ensureView();
    void installBridge();
    void pageEventRaised(const QString& name, const QString& source);
    void nextPageEvent();
    friend class BrowserBridge;
};
