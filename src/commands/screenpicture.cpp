#include "commands/screenpicture.h"

#include "app/apperror.h"
#include "shell/kez.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

QImage CaptureForegroundWindow() {
    QWidget* w = QApplication::activeWindow();
    if (!w && kezLoaded()) w = &kez();
    if (!w) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) {
                w = top;
                break;
            }
    }
    return w ? w->grab().toImage() : QImage();
}

void PrintPictureFitPage(QPrinter& printer, const QImage& picture) {
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) throw AppError(482, QStringLiteral("Printer error"));
    if (!picture.isNull()) {
        const QRect page = painter.viewport();
        QSize size = picture.size();
        size.scale(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), size), picture);
    }
    painter.end();
}
