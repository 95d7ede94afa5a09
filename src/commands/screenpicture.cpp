/*
 * Takes pictures of widgets and hands them to a bitmap file, a printer page or the caller.
 * Captures that include a window's frame go through frameImage, which reads screen pixels on X11
 * and otherwise lets the widget render itself. saveScreen runs the busy pointer, the capture and
 * the write as steps of one Operation, and a failed step ends the sequence. The printing functions
 * take a ready image and share no state with the captures.
 */
#include "commands/screenpicture.h"

#include "core/apperror.h"
#include "core/errors.h"
#include "shell/kez.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// What the screen shows inside a window's frame rectangle (X11), else the window as it
// draws itself.
QImage frameImage(QWidget* w) {
    if (onX11()) {
        if (QScreen* screen = w->screen()) {
            // grabWindow with window 0 counts from the screen's own corner, while frameGeometry
            // counts from the desktop's. A frame at x 2000 on a screen that begins at 1920 is
            // grabbed at x 80.
            const QRect frame = w->frameGeometry().translated(-screen->geometry().topLeft());
            const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            if (!shot.isNull()) return shot.toImage();
        }
    }
    return w->grab().toImage();
}

// The busy pointer while a capture runs, restored whatever happens.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

void writeBmp(const QImage& picture, const QString& path) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) throw AppError(errnum::PathNotFound, QStringLiteral("Path not found"));
    QSaveFile file(path);
    // Without this fallback, open fails where no temporary file can be made, instead of writing
    // straight into the target. An older file of that name therefore stays whole until commit.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(errnum::PathFileAccess, QStringLiteral("Path/File access error"));
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture)) throw AppError(errnum::PathFileAccess, writer.errorString());
    if (!file.commit()) throw AppError(errnum::PathFileAccess, QStringLiteral("Path/File access error"));
}

}  // namespace

QImage captureMainFrame() {
    Kez& k = kez();
    k.raise();
    return frameImage(&k);
}

void saveScreen(const QString& path) {
    ErrorDetail detail;
    detail.logTail = QStringLiteral(" in SaveScreen");
    Operation op(QStringLiteral("saveScreen"), detail);
    // Declared outside the steps so that the pointer set in the first one lasts through capture
    // and write. Each return below restores it.
    std::optional<BusyPointer> busy;
    QImage picture;
    if (!op.step([&] { busy.emplace(); })) return;
    if (!op.step([&] { picture = captureMainFrame(); })) return;
    op.step([&] {
        if (path.isEmpty()) return;
        if (picture.isNull()) throw AppError(errnum::ObjectNotSet, QStringLiteral("Object variable not set"));
        writeBmp(picture, path);
    });
}

QImage CaptureWindowArea(QWidget* window, bool client, const QRect& area) {
    if (!window) throw AppError(errnum::ObjectNotSet, QStringLiteral("Object variable not set"));
    if (client) return window->grab(area).toImage();
    const QImage whole = frameImage(window);
    // Parts of the area that lie outside the capture come back as zero pixels, so the result keeps
    // the size asked for.
    return whole.copy(area);
}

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
    if (!w) return {};
    return CaptureWindowArea(w, false, QRect(QPoint(0, 0), w->frameGeometry().size()));
}

QPageLayout::Orientation pictureOrientation(const QSizeF& picture) {
    return picture.height() >= picture.width() ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QSizeF fitPictureSize(const QSizeF& picture, const QSizeF& printable) {
    if (picture.width() <= 0 || picture.height() <= 0 || printable.width() <= 0 || printable.height() <= 0)
        return {0, 0};
    const double ratio = picture.width() / picture.height();
    const double pageRatio = printable.width() / printable.height();
    // The side that fills up first sets the scale. On 600 x 800 (ratio 0.75), a 400 x 200 picture
    // (ratio 2) gets the full width and becomes 600 x 300; a 200 x 400 one (ratio 0.5) gets the
    // full height and becomes 400 x 800.
    if (ratio >= pageRatio) return {printable.width(), printable.width() / ratio};
    return {printable.height() * ratio, printable.height()};
}

void PrintPictureFitPage(QPrinter& printer, const QImage& picture) {
    // Must come before begin, so that the viewport measured below is that of the page already
    // turned.
    printer.setPageOrientation(pictureOrientation(picture.size()));
    QPainter painter;
    if (!painter.begin(&printer)) throw AppError(482, QStringLiteral("Printer error"));
    if (!picture.isNull()) {
        const QSizeF size = fitPictureSize(picture.size(), painter.viewport().size());
        painter.drawImage(QRectF(QPointF(0, 0), size), picture);
    }
    painter.end();
}
