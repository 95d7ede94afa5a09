// The browser's view on Qt WebEngine, in the module loaded on first use (browserengine.h).
#include "platform/browser/browserengine.h"

#include <QFile>
#include <QPointer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

class WebEngineView final : public BrowserEngineView {
public:
    WebEngineView(QWidget* parent, const BrowserEngineEvents& events) : view(new QWebEngineView(parent)) {
        view->setObjectName(QStringLiteral("browserview"));
        // The callbacks are copied into the lambdas, so events may go away after construction.
        // Either may be empty, and calling an empty std::function would throw, hence the tests.
        QObject::connect(view, &QWebEngineView::loadStarted, view, [f = events.loadStarted] {
            if (f) f();
        });
        QObject::connect(view, &QWebEngineView::loadFinished, view, [f = events.loadFinished](bool ok) {
            if (f) f(ok);
        });
        view->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    }
    // The parent widget may have deleted the view already; the QPointer is then null and the
    // delete does nothing.
    ~WebEngineView() override { delete view.data(); }

    QWidget* widget() override { return view; }

    void load(const QUrl& url) override { view->load(url); }

    void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        view->page()->runJavaScript(script, [done = std::move(done)](const QVariant& v) { done(v); });
    }

    void addBridge(const QString& name, QObject* bridge, const QString& script) override {
        QWebEnginePage* page = view->page();
        auto* channel = new QWebChannel(page);
        // The channel is a child of the page and goes with it, while the bridge still belongs to
        // the caller.
        channel->registerObject(name, bridge);
        page->setWebChannel(channel);
        QFile js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        (void)js.open(QIODevice::ReadOnly);
        QWebEngineScript s;
        s.setName(name);
        // Runs before the page's own scripts and in their world, so page code can call what script
        // defines.
        s.setInjectionPoint(QWebEngineScript::DocumentCreation);
        s.setWorldId(QWebEngineScript::MainWorld);
        s.setRunsOnSubFrames(false);
        // The channel's library must come first because script may use it. The newline keeps its
        // last line from running into script.
        s.setSourceCode(QString::fromUtf8(js.readAll()) + u'\n' + script);
        page->scripts().insert(s);
    }

private:
    QPointer<QWebEngineView> view;
};

}  // namespace

// C linkage keeps the exported name unmangled, so a lookup by BrowserEngineFactoryName finds it.
// The caller owns the returned object.
extern "C" Q_DECL_EXPORT BrowserEngineView* qorbinCreateBrowserView(QWidget* parent, const BrowserEngineEvents& events) {
    return new WebEngineView(parent, events);
}
