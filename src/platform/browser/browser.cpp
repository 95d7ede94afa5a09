// The browser control. The web engine itself is in a module loaded on first use
// (browserengine.h): nothing of it, nor OpenGL, is loaded while no page is opened.
#include "platform/browser/browser.h"

#include "core/apperror.h"
#include "platform/browser/browserengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include <deque>

QT_BEGIN_NAMESPACE
// The context every OpenGL context of the program shares with (Qt GUI's own, exported).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {
// The run-time number the browser's failures are reported with ("Automation error").
constexpr int BrowserError = 440;

bool& engineAllowed() {
    static bool allowed = true;
    return allowed;
}

#ifdef QORBIN_HAVE_WEBENGINE
// The engine draws through OpenGL and shares its textures with the windows' contexts:
// the shared context is made just before the engine loads (the engine looks for it then).
void shareOpenGlContexts() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create()) {
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// The engine module's factory: the module named by QORBIN_WEBENGINE_MODULE, else the one
// beside the program, else the one this build made. Null when none loads (the reason in
// error).
BrowserEngineFactory engineFactory(QString& error) {
    static BrowserEngineFactory factory = nullptr;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        QStringList places;
        if (const QString named = qEnvironmentVariable("QORBIN_WEBENGINE_MODULE"); !named.isEmpty()) places << named;
        places << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libqorbin_webengine.so"))
               << QStringLiteral(QORBIN_WEBENGINE_BUILT);
        shareOpenGlContexts();
        for (const QString& place : places) {
            if (!QFile::exists(place)) continue;
            QLibrary module(place);
            factory = reinterpret_cast<BrowserEngineFactory>(module.resolve(BrowserEngineFactoryName));
            if (factory) break;
            failure = module.errorString();
        }
        if (!factory && failure.isEmpty()) failure = QStringLiteral("The browser engine module is missing");
    }
    error = failure;
    return factory;
}
#endif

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
    std::unique_ptr<BrowserEngineView> view;
};

Browser::Browser(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    setObjectName(QStringLiteral("browser"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
}

Browser::~Browser() {
    // The view is a child widget: it goes with its engine object before the children.
    d->view.reset();
}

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
    QString error;
    const BrowserEngineFactory create = engineFactory(error);
    if (!create) throw AppError(BrowserError, QStringLiteral("The browser is not available: ") + error);
    QPointer<Browser> self(this);
    BrowserEngineEvents events;
    events.loadStarted = [self] {
        if (self) self->d->loading = true;
    };
    events.loadFinished = [self](bool) {
        if (self) self->d->loading = false;
    };
    d->view.reset(create(this, events));
    layout()->addWidget(d->view->widget());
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
    d->view->runJavaScript(wrapScript(script, data), [answer, guard](const QVariant& v) {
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
    if (d->bridged || !d->view) return;
    d->bridged = true;
    // kezEvent: calls made before the channel is up queue.
    d->view->addBridge(QStringLiteral("kezBridge"), new BrowserBridge(this),
                       QStringLiteral("(function(){var q=[],bridge=null;"
                                      "new QWebChannel(qt.webChannelTransport,function(c){bridge=c.objects.kezBridge;"
                                      "q.forEach(function(a){bridge.pageEvent(a[0],a[1]);});q=[];});"
                                      "window.kezEvent=function(name,source){var a=[String(name),String(source)];"
                                      "if(bridge)bridge.pageEvent(a[0],a[1]);else q.push(a);};})();"));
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
    d->view->runJavaScript(dataElementScript(d->dataElement), [self, name, source](const QVariant& v) {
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
