// Scanned pages into files: PDF a page per picture, TIFF a directory per picture,
// other types one picture through Qt's image writers.
#include "platform/scanner/scanner.h"

#include "core/apperror.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <tiffio.h>

namespace {

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw AppError(errnum::PathFileAccess, QStringLiteral("Could not save ") + path + QStringLiteral(": ") + why);
}

constexpr int PageDpi = 150;

void writePdf(const QList<QImage>& images, const QString& path) {
    QPdfWriter pdf(path);
    pdf.setResolution(PageDpi);
    pdf.setCreator(QStringLiteral("Qorbin"));
    // Declared after pdf, so when fail throws, the painter is destroyed while its device still
    // exists.
    QPainter painter;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage& img = images.at(i);
        // The page takes the picture's size at its own resolution (150 dpi when it has none).
        const double dpiX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : PageDpi;
        // 0.0254 is an inch in metres: 11811 dots per metre are about 300 dpi, and a picture 2480
        // pixels wide then gets a page about 8.27 inches wide.
        const double dpiY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() * 0.0254 : PageDpi;
        const QSizeF inches(img.width() / dpiX, img.height() / dpiY);
        // The layout must be set before begin for the first page and before newPage for later
        // ones, since it applies to the page they start. ExactMatch keeps the size from snapping
        // to a standard one, and zero margins let the viewport cover the whole sheet.
        pdf.setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (i == 0) {
            if (!painter.begin(&pdf)) fail(path, QStringLiteral("the file cannot be written"));
        } else if (!pdf.newPage()) {
            fail(path, QStringLiteral("no new page"));
        }
        const QRect page = painter.viewport();
        painter.drawImage(QRect(QPoint(0, 0), QSize(page.width(), page.height())), img);
    }
    if (!painter.end()) fail(path, QStringLiteral("the file cannot be written"));
}

void writeTiff(const QList<QImage>& images, const QString& path) {
    // These handlers are global to libtiff: its messages stay off for later users in the program
    // too.
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    const QByteArray name = QFile::encodeName(path);
    TIFF* tif = TIFFOpen(name.constData(), "w");
    if (!tif) fail(path, QStringLiteral("the file cannot be written"));
    bool ok = true;
    for (const QImage& source : images) {
        // Gray pages are stored with one 8-bit sample per pixel, others with three. The conversion
        // makes each row's bytes match the tags, so a row is written as it lies in memory.
        const bool gray = source.isGrayscale();
        const QImage img = source.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        // The chain stops at the first field refused. The strip size comes last because libtiff
        // works it out from the width, samples and depth set before it.
        ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width())) &&
             TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height())) &&
             TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(gray ? 1 : 3)) &&
             TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8)) &&
             TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB)) &&
             TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG)) &&
             TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_DEFLATE)) &&
             TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT)) &&
             TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        if (img.dotsPerMeterX() > 0 && img.dotsPerMeterY() > 0) {
            ok = ok && TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH)) &&
                 TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(img.dotsPerMeterX() * 0.0254)) &&
                 TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(img.dotsPerMeterY() * 0.0254));
        }
        for (int y = 0; ok && y < img.height(); ++y)
            ok = TIFFWriteScanline(tif, const_cast<uchar*>(img.constScanLine(y)), uint32_t(y), 0) >= 0;
        // Ends this page's directory; fields set afterwards belong to the next page.
        ok = ok && TIFFWriteDirectory(tif);
        if (!ok) break;
    }
    // The file is closed before it is removed, and the removal keeps a failed save from leaving
    // partly written pages behind.
    TIFFClose(tif);
    if (!ok) {
        QFile::remove(path);
        fail(path, QStringLiteral("the pages cannot be written"));
    }
}

void writeOne(const QImage& img, const QString& path) {
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure before
    // that leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail(path, file.errorString());
    QImageWriter writer(&file, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.canWrite() || !writer.write(img)) fail(path, writer.errorString());
    if (!file.commit()) fail(path, file.errorString());
}

}  // namespace

void saveScannedImages(const QList<QImage>& images, const QString& path) {
    if (images.isEmpty()) throw AppError(errnum::InvalidArgument, QStringLiteral("No image to save"));
    // Only the text after the last dot counts, in lower case: "Scan.PDF" goes to writePdf, while
    // "a.tif.JPG" gives "jpg" and keeps just the first picture.
    const QString type = QFileInfo(path).suffix().toLower();
    // A multi-page file is written in place: the file it replaces goes first.
    if ((type == QLatin1String("pdf") || type == QLatin1String("tif") || type == QLatin1String("tiff")) &&
        QFileInfo::exists(path) && !QFile::remove(path))
        fail(path, QStringLiteral("the old file cannot be replaced"));
    if (type == QLatin1String("pdf"))
        writePdf(images, path);
    else if (type == QLatin1String("tif") || type == QLatin1String("tiff"))
        writeTiff(images, path);
    else
        writeOne(images.first(), path);
}
