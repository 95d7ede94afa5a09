// The web pane: the browser in dashweb, its start page, and the page events it passes
// to the host's event logger.
#include "dashboard/dashinternal.h"
#include "dashboard/dashpanes.h"
#include "dashboard/webpane.h"

#include "core/apperror.h"
#include "core/debuglog.h"
#include "core/emulmain.h"
#include "core/text8bit.h"
#include "hostdb/hostdb.h"
#include "platform/browser/browser.h"
#include "shell/dataform.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
std::function<void(const QByteArray&)>& loggerHook() {
    static std::function<void(const QByteArray&)> h;
    return h;
}
}  // namespace

QByteArray WebEventMessage(const QString& name, const QString& source, const QString& value) {
    // Not escaped: a "|" inside a part passes as it is.
    return stringToWin1252(name + u'|' + source + u'|' + value);
}

void browser_GenericListener(const QString& name, const QString& source, const std::optional<QString>& kezData) {
    DebugWrite(("Browser Received event: " + name + " from " + source + " using the generic listener").toUtf8());
    const QByteArray message = WebEventMessage(name, source, kezData.value_or(QString()));
    if (loggerHook()) loggerHook()(message);
    else WEBEVENT(message);
    if (kezData) DebugWrite(("Browser returned KEZDATA value of :" + *kezData).toUtf8());
}

void setWebEventLogger(std::function<void(const QByteArray&)> logger) { loggerHook() = std::move(logger); }

void browser_Start(Browser& b) {
    b.setPageEventListener(QStringLiteral("KezData"), [](const Browser::PageEvent& e) {
        browser_GenericListener(e.name, e.source, e.data);
    });
}

Browser& dashBrowser() {
    static QPointer<Browser> b;
    if (!b) {
        Dataform& d = dataform();
        b = new Browser(d.dashweb);
        // The box's layout keeps the browser at its top left corner, filling it.
        auto* lay = qobject_cast<QVBoxLayout*>(d.dashweb->layout());
        if (!d.dashweb->layout()) lay = new QVBoxLayout(d.dashweb);
        if (lay) lay->setContentsMargins(0, 0, 0, 0);
        d.dashweb->layout()->addWidget(b);
        browser_Start(*b);
    }
    return *b;
}

void dash::browserStartPage(QWidget*, const QString& url) {
    // No address is built in: an empty setting opens nothing (and starts no engine).
    if (url.isEmpty()) return;
    try {
        dashBrowser().navigate(url);
    } catch (const AppError& e) {
        DebugWrite(("Browser start page not opened: " + e.description).toUtf8());
    }
}
