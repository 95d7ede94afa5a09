#pragma once
// Pictures of the screen: the main frame into a bitmap file, a window's area, the
// window the operator works in, and a picture printed to fit a page.
#include <QImage>
#include <QPageLayout>
#include <QRect>
#include <QSizeF>
#include <QString>

class QPrinter;
class QWidget;

// Captures the main frame Kez as the screen shows it (raised first; on X11 its frame
// rectangle from the screen with whatever covers it, elsewhere its client area) and,
// when path is not empty, writes the capture there as a BMP file, replacing a file of
// that name. Shows the busy pointer meanwhile. Failures are reported under "saveScreen".
void saveScreen(const QString& path);
// The picture of the main frame as saveScreen takes it.
QImage captureMainFrame();
// A rectangle of a window: its client area (client true) or the whole window with its
// frame, the rectangle counted from that area's top left corner.
QImage CaptureWindowArea(QWidget* window, bool client, const QRect& area);
// The window the operator works in (the program's active window, else the main frame),
// frame included where the platform shows it.
QImage CaptureForegroundWindow();

// The fit of a picture on a page: portrait when the picture is at least as tall as wide;
// the largest size of the picture's aspect inside the printable size, placed at 0,0.
QPageLayout::Orientation pictureOrientation(const QSizeF& picture);
QSizeF fitPictureSize(const QSizeF& picture, const QSizeF& printable);
// Prints the picture on one page of the printer, scaled to fit it; the job ends when it
// returns. Throws AppError 482 when the printer cannot be opened.
void PrintPictureFitPage(QPrinter& printer, const QImage& picture);
