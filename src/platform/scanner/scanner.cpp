#include "platform/scanner/scanner.h"

#include <sane/sane.h>

QVector<ScannerSource> scannerSources() {
    QVector<ScannerSource> out;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return out;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
        for (int i = 0; list[i]; ++i) {
            const SANE_Device* d = list[i];
            ScannerSource s;
            s.device = QString::fromLocal8Bit(d->name ? d->name : "");
            const QString vendor = QString::fromLocal8Bit(d->vendor ? d->vendor : "").trimmed();
            const QString model = QString::fromLocal8Bit(d->model ? d->model : "").trimmed();
            QString label = QString(vendor + u' ' + model).trimmed();
            s.label = label.isEmpty() ? s.device : label + QStringLiteral(" (") + s.device + u')';
            out.push_back(s);
        }
    }
    sane_exit();
    return out;
}
