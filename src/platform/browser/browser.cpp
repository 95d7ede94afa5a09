// The browser control on Qt WebEngine.
#include "platform/browser/browser.h"

#include "app/apperror.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include <deque>

#ifdef QORBIN_HAVE_WEBENGINE
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#endif

namespace {
// The run-time number the browser's failures are reported with ("Automation error").
constexpr int BrowserError = 440;

bool& engineAllowed() {
    static bool allowed = true;
    return allowed;
}

QString jsonString(const QString& s) {
    // A JSON string literal is a valid script string literal (U+2028/9 escaped too).
    QString out = QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{s}).toJson(QJsonDocument::Compact));
    out = out.mid(1, out.size() - 2);
    out.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    out.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return out;
}
}  // namespace

// The object pages reach through the web channel.
class BrowserBridge : public QObject {
    Q_OBJECT
public:
    explicit BrowserBridge(Browser* b) : QObject(b), browser(b) {}
    Q_INVOKABLE void pageEvent(const QString& name, const QString& source) { browser->pageEventRaised(name, source); }

private:
    Browser* browser;
};

struct Browser::Impl {
    QString address;
    bool loading = false;
    QString dataElement;
    PageEventListener listener;
    std::deque<std::pair<QString, QString>> events;
    bool eventBusy = false;
    bool bridged = false;
#ifdef QORBIN_HAVE_WEBENGINE
    QPointer<QWebEngineView> view;
#endif
};

Browser::Browser(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    setObjectName(QStringLiteral("browser"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
}

Browser::~Browser() = default;

bool Browser::engineBuiltIn() {
#ifdef QORBIN_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

void Browser::setEngineAllowed(bool allowed) { engineAllowed() = allowed; }

QString Browser::address() const { return d->address; }

void Browser::ensureView() {
    if (!engineAllowed()) throw AppError(BrowserError, QStringLiteral("The browser is not available"));
#ifdef QORBIN_HAVE_WEBENGINE
    if (d->view) return;
    d->view = new QWebEngineView(this);
    d->view->setObjectName(QStringLiteral("browserview"));
    layout()->addWidget(d->view);
    connect(d->view, &QWebEngineView::loadStarted, this, [this] { d->loading = true; });
    connect(d->view, &QWebEngineView::loadFinished, this, [this](bool) { d->loading = false; });
    d->view->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    if (d->listener) installBridge();
#else
    throw AppError(BrowserError, QStringLiteral("No browser engine in this build"));
#endif
}

void Browser::navigate(const QString& address) {
    ensureView();
    d->address = address;
#ifdef QORBIN_HAVE_WEBENGINE
    QUrl url = QUrl::fromUserInput(address, QString(), QUrl::AssumeLocalFile);
    if (!url.isValid()) throw AppError(BrowserError, QStringLiteral("Invalid address: ") + address);
    d->loading = true;
    d->view->load(url);
#endif
}

bool Browser::waitLoaded(int timeoutMs) {
    if (!d->loading) return true;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!d->loading) loop.quit();
    });
    bound.start(std::max(timeoutMs, 0));
    poll.start(20);
    loop.exec();
    return !d->loading;
}

QString Browser::wrapScript(const QString& script, const QString& data) {
    // eval keeps the script's own completion value as its result and sees `data`.
    return QStringLiteral("(function(data){try{var r=eval(") + jsonString(script) +
           QStringLiteral(");if(r===undefined||r===null)r='';"
                          "else if(typeof r==='object')r=JSON.stringify(r);else r=String(r);"
                          "return {ok:true,value:r};}catch(e){return {ok:false,error:String(e)};}})(") +
           jsonString(data) + QStringLiteral(")");
}

QString Browser::runScript(const QString& script, const QString& data, int timeoutMs) {
    ensureView();
#ifdef QORBIN_HAVE_WEBENGINE
    QElapsedTimer clock;
    clock.start();
    waitLoaded(timeoutMs);
    const int left = std::max(0, timeoutMs - int(clock.elapsed()));

    struct Answer {
        bool arrived = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    d->view->page()->runJavaScript(wrapScript(script, data), [answer, guard](const QVariant& v) {
        answer->arrived = true;
        answer->value = v;
        if (guard) guard->quit();
    });
    if (!answer->arrived) {
        QTimer::singleShot(left, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!answer->arrived)
        throw AppError(BrowserError, QStringLiteral("The page did not answer the script in time"));
    const QVariantMap m = answer->value.toMap();
    if (!m.value(QStringLiteral("ok")).toBool()) {
        const QString why = m.value(QStringLiteral("error")).toString();
        throw AppError(BrowserError, why.isEmpty() ? QStringLiteral("The script failed") : why);
    }
    return m.value(QStringLiteral("value")).toString();
#else
    Q_UNUSED(script);
    Q_UNUSED(data);
    Q_UNUSED(timeoutMs);
    return {};
#endif
}

QString Browser::dataElementScript(const QString& dataElementId) {
    return QStringLiteral("(function(){var e=document.getElementById(") + jsonString(dataElementId) +
           QStringLiteral(");if(e===null)return null;var v=e.value;"
                          "return (v===undefined||v===null)?'':String(v);})()");
}

void Browser::setPageEventListener(const QString& dataElementId, PageEventListener listener) {
    d->dataElement = dataElementId;
    d->listener = std::move(listener);
#ifdef QORBIN_HAVE_WEBENGINE
    if (d->view) installBridge();
#endif
}

void Browser::installBridge() {
#ifdef QORBIN_HAVE_WEBENGINE
    if (d->bridged || !d->view) return;
    d->bridged = true;
    QWebEnginePage* page = d->view->page();
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("kezBridge"), new BrowserBridge(this));
    page->setWebChannel(channel);
    // The channel's own script, then kezEvent: calls made before the channel is up queue.
    QFile js(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    js.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setName(QStringLiteral("kezbridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromUtf8(js.readAll()) +
                         QStringLiteral("\n(function(){var q=[],bridge=null;"
                                        "new QWebChannel(qt.webChannelTransport,function(c){bridge=c.objects.kezBridge;"
                                        "q.forEach(function(a){bridge.pageEvent(a[0],a[1]);});q=[];});"
                                        "window.kezEvent=function(name,source){var a=[String(name),String(source)];"
                                        "if(bridge)bridge.pageEvent(a[0],a[1]);else q.push(a);};})();"));
    page->scripts().insert(script);
#endif
}

void Browser::pageEventRaised(const QString& name, const QString& source) {
    d->events.emplace_back(name, source);
    nextPageEvent();
}

void Browser::nextPageEvent() {
#ifdef QORBIN_HAVE_WEBENGINE
    if (d->eventBusy || d->events.empty() || !d->view) return;
    d->eventBusy = true;
    // Plain variables, not a structured binding: lambdas may not capture those before C++20
    // compilers agree on it (clang refuses).
    const QString name = d->events.front().first;
    const QString source = d->events.front().second;
    d->events.pop_front();
    QPointer<Browser> self(this);
    d->view->page()->runJavaScript(dataElementScript(d->dataElement), [self, name, source](const QVariant& v) {
        if (!self) return;
        PageEvent e{name, source, std::nullopt};
        if (!v.isNull() && v.isValid()) e.data = v.toString();
        if (self->d->listener) self->d->listener(e);
        if (!self) return;
        self->d->eventBusy = false;
        QTimer::singleShot(0, self, [self] {
            if (self) self->nextPageEvent();
        });
    });
#endif
}

#include "browser.moc"
