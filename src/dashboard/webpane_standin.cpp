// Stand-in until the web pane is built: the start page is kept on the browser box.
#include "dashboard/dashinternal.h"

#include <QWidget>

void dash::browserStartPage(QWidget* browser, const QString& url) {
    if (browser) browser->setProperty("startPage", url);
}
