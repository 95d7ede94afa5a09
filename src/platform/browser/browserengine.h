#pragma once
// The part of the browser control that needs the web engine. It is built as a module of
// its own (libqorbin_webengine.so) and loaded on the first use of a browser, so that the
// engine and the OpenGL it needs cost no memory or start-up time until a page is opened.
// Only Qt types cross between the two.
#include <QString>
#include <QVariant>
#include <functional>

class QObject;
class QUrl;
class QWidget;

class BrowserEngineView {
public:
    virtual ~BrowserEngineView() = default;
    // The view (a child of the parent given to the factory).
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    // Runs script in the page; done gets its value (called later, on the UI thread).
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // Pages reach bridge through the web channel under name; script runs in each new
    // document (after the web channel's own script).
    virtual void addBridge(const QString& name, QObject* bridge, const QString& script) = 0;
};

struct BrowserEngineEvents {
    std::function<void()> loadStarted;
    std::function<void(bool)> loadFinished;
};

// The module's factory, looked up by this name.
inline constexpr const char* BrowserEngineFactoryName = "qorbinCreateBrowserView";
using BrowserEngineFactory = BrowserEngineView* (*)(QWidget* parent, const BrowserEngineEvents& events);
