// The scan box and the upload of a chosen or scanned picture.
#include "commands/scanbox.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/folders.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "hostdb/hostdb.h"
#include "link/senddata.h"
#include "platform/scanner/scanner.h"
#include "shell/dataform.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>

namespace {

// Takes pages from a scanner, lets the operator leaf through them, and uploads a scan or a chosen
// file to the host. openScanBox() clears the box and keeps the click report in
// emul().pendingreply; ScanAcquire() starts a scan, and scanit_ImageAcquired() puts each page into
// the label with that page's number. The save handlers send the kept report, while savescanimage()
// writes the picture to the work folder and uploads it. scanbusy holds off a second scan, and the
// two counter boxes carry the page position as text. The scanner sits in one guarded pointer,
// which scanit() fills when it is null.
QPointer<Scanner>& scannerInstance() {
    static QPointer<Scanner> s;
    return s;
}

// The page counters read as numbers (0 when they hold none).
int counter(const QLineEdit* box) { return box->text().trimmed().toInt(); }

// Page n fills the picture area, its aspect kept.
void showPage(QLabel* label, const QImage& page) {
    QWidget* area = label->parentWidget();
    label->setGeometry(area->rect());
    label->setAlignment(Qt::AlignCenter);
    const QPixmap pix = QPixmap::fromImage(page);
    // Only a page larger than the area in width or height is scaled. A 300 by 200 page in a 600 by
    // 400 area keeps its size and sits in the centre.
    label->setPixmap(pix.size().width() > area->width() || pix.size().height() > area->height()
                         ? pix.scaled(area->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : pix);
}

// Shows member c of scanimage and hides every other from 1 on.
void showOnly(Dataform& f, int c) {
    // Pages are numbered from 1 to match the scanner's image count, so member 0 is not touched
    // here.
    for (int i = 1; i <= f.scanimage.ubound(); ++i)
        if (QWidget* w = i == c ? f.scanimage.get(i) : f.scanimage.made(i)) w->setVisible(i == c);
}

// Showing the scan box starts a new scan: the pages of the last one go (whoever shows it).
class NewScanOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        // ShowToParent comes when the box itself is shown. A plain Show also comes when a hidden
        // parent reappears, which would throw away pages still in use.
        if (e->type() == QEvent::ShowToParent) {
            scanit().reset();
            emul().scanbusy = 0;
        }
        return QObject::eventFilter(watched, e);
    }
};

// Keys of the save button.
class SaveKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_F2 || key == Qt::Key_F8) {
                // The handler takes key codes as numbers, 113 for F2 and 119 for F8. Returning
                // true keeps the key from the button; other keys pass on.
                scanpicsave_KeyDown(key == Qt::Key_F2 ? 113 : 119);
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }
};

void scanit_AcquisitionFailed(const QString& why) {
    // The failure arrives as a signal with no caller to catch an exception, so it is thrown inside
    // a step of an Operation named after the action.
    Operation op(QStringLiteral("ScanAcquire"));
    op.step([&] { throw AppError(errnum::PathFileAccess, why); });
}

}  // namespace

Dataform& loadedDataform() {
    if (!dataformLoaded()) throw AppError(errnum::ObjectNotSet, QStringLiteral("Object variable not set"));
    return dataform();
}

Scanner& scanit() {
    // A reference, so that the assignment below fills the static pointer and not a copy.
    QPointer<Scanner>& s = scannerInstance();
    if (!s) {
        s = new Scanner(qApp);
        // Connected only where the scanner is made; connecting on each call would run the handlers
        // several times per page.
        QObject::connect(s, &Scanner::imageAcquired, s, &scanit_ImageAcquired);
        QObject::connect(s, &Scanner::acquisitionEnded, s, &scanit_AcquisitionEnded);
        QObject::connect(s, &Scanner::acquisitionFailed, s, &scanit_AcquisitionFailed);
    }
    return *s;
}

// Meant to run once per form, since a second call would run each click handler twice. The form is
// the connections' context and the filters belong to the widgets they watch, so both go when those
// are destroyed.
void connectScanBox(Dataform& f) {
    QObject::connect(f.scanacquire, &QPushButton::clicked, &f, [] { ScanAcquire(); });
    QObject::connect(f.scanback, &QToolButton::clicked, &f, [] { scanback_Click(); });
    QObject::connect(f.scanforward, &QToolButton::clicked, &f, [] { scanforward_Click(); });
    QObject::connect(f.scanpickcancel, &QPushButton::clicked, &f, [] { scanpickcancel_Click(); });
    QObject::connect(f.scanpicsave, &QPushButton::clicked, &f, [] { scanpicsave_Click(); });
    f.scanpicsave->installEventFilter(new SaveKeys(f.scanpicsave));
    f.ScanBox->installEventFilter(new NewScanOnShow(f.ScanBox));
}

void openScanBox(const QByteArray& clickReport) {
    Dataform& f = dataform();
    f.ScanBox->move(0, 0);
    f.ScanBox->show();
    f.ScanBox->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{f.scanpicsave, f.scanacquire, f.scanpickcancel}) {
        w->show();
        w->raise();
    }
    // Showing a hidden box already resets through NewScanOnShow, but show() sends no event when
    // the box is visible, so the reset is repeated here.
    scanit().reset();
    emul().scanbusy = 0;
    f.scanimage.hideAll();
    f.currentpic->setText(QStringLiteral("0"));
    f.totalpics->setText(QStringLiteral("0"));
    f.scanforward->setEnabled(false);
    f.scanback->setEnabled(false);
    // Stays until a save handler sends and clears it; cancelling leaves it, and the next opening
    // overwrites it.
    emul().pendingreply = clickReport;
}

void ScanAcquire() {
    EMULMAIN& e = emul();
    Operation op(QStringLiteral("ScanAcquire"));
    if (e.scanbusy == 1) {
        MsgBox(QStringLiteral("Scan is already in progress , please wait."), vbOKOnly);
        return;
    }
    Dataform& f = dataform();
    Scanner& s = scanit();
    if (!op.step([&] {
            QComboBox* list = f.scanSources();
            const int index = list->currentIndex();
            // The index is -1 when the list is empty or nothing is chosen. The source is selected
            // by the item's data, not by its visible text.
            if (index < 0) throw AppError(errnum::InvalidArgument, QStringLiteral("No scanning device selected"));
            s.selectSource(list->itemData(index).toString());
        }))
        return;
    bool ready = false;
    if (!op.step([&] { ready = s.prepareSource(); })) return;
    // Not ready without an error ends quietly, with scanbusy still unset so that the operator can
    // try again.
    if (!ready) return;
    // Set before the start because the event handlers clear it. Were one to run inside
    // startAcquisition(), setting the flag afterwards would block later scans.
    e.scanbusy = 1;
    op.step([&] { s.startAcquisition(); });
}

void scanit_ImageAcquired() {
    EMULMAIN& e = emul();
    Dataform& f = dataform();
    Scanner& s = scanit();
    e.scanbusy = 0;
    // The count is also the number of the newest page, counted from 1.
    const int n = s.imageCount();
    if (n < 1) return;
    s.setCurrentImage(n);
    auto* label = f.scanimage.load<QLabel>(n);
    showPage(label, s.currentPicture());
    label->show();
    label->raise();
    f.currentpic->setText(QStringLiteral("1"));
    f.totalpics->setText(QStringLiteral("1"));
    // With a third page both counters read 3, Back is on, Forward is off and members 0 to 2 are
    // hidden, so the newest page is on show.
    if (n >= 2) {
        f.scanforward->setEnabled(false);
        f.scanback->setEnabled(true);
        f.currentpic->setText(QString::number(n));
        f.totalpics->setText(QString::number(n));
        for (int i = 0; i < n; ++i)
            if (QWidget* w = f.scanimage.made(i)) w->hide();
    }
}

// Covers an acquisition that ends without a page; otherwise ScanAcquire() would go on refusing.
void scanit_AcquisitionEnded() { emul().scanbusy = 0; }

void scanback_Click() {
    Dataform& f = dataform();
    const int shown = counter(f.currentpic);
    // Text that is no number reads as 0 and stops here too. From page 3, one click shows 2 and the
    // next shows 1 and turns Back off.
    if (shown <= 1) return;
    const int c = shown - 1;
    f.currentpic->setText(QString::number(c));
    f.scanforward->setEnabled(true);
    f.scanback->setEnabled(c != 1);
    showOnly(f, c);
}

void scanforward_Click() {
    Dataform& f = dataform();
    const int shown = counter(f.currentpic);
    const int total = counter(f.totalpics);
    // Stops at the last page, and also at 0 of 0 when nothing has been scanned.
    if (shown >= total) return;
    const int c = shown + 1;
    f.currentpic->setText(QString::number(c));
    f.scanforward->setEnabled(c != total);
    f.scanback->setEnabled(true);
    showOnly(f, c);
}

// Only hides the box; the pages stay in the scanner until the box is shown again.
void scanpickcancel_Click() { dataform().ScanBox->hide(); }

void scanpicsave_Click() {
    EMULMAIN& e = emul();
    if (scanit().imageCount() == 0) {
        MsgBox(QStringLiteral("No images have been scanned, Please scan an image before saving."), vbOKOnly);
        return;
    }
    const QString name = InputBox(QStringLiteral("Enter Image Name"));
    e.imagefile = name;
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("Operation Cancelled"), vbOKOnly);
        return;
    }
    // The extension picked here decides the file type later, when savescanimage() reads the
    // suffix.
    e.imagefile = name + dataform().scanext->currentText();
    // No picture is written at this point; savescanimage() does that under the name just stored.
    senddata(e.pendingreply);
    e.pendingreply.clear();
}

void scanpicsave_KeyDown(int keyCode) {
    EMULMAIN& e = emul();
    if (keyCode == 113) {
        // Sends without the page check and the name prompt of the button's click, so imagefile
        // keeps its earlier value.
        senddata(e.pendingreply);
        e.pendingreply.clear();
    } else if (keyCode == 119) {
        dataform().ScanBox->hide();
    }
}

QString imageFileName() {
    const QString& file = emul().imagefile;
    // The later separator wins: in C:\pics/a.png they are at 2 and 7, which leaves a.png. With
    // neither, both are -1 and the whole name is returned.
    const qsizetype cut = qMax(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? file : file.mid(cut + 1);
}

namespace {
// Copies a chosen file over the work folder's copy; false when it could not be read or
// written whole (the older copy is then gone, so it can never be uploaded in its place).
bool copyChosenFile(const QString& from, const QString& to) {
    // Must come before the removal, which would delete the source when both paths name one file.
    // The existence test is needed because missing files all give an empty canonical path and
    // would compare equal.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() && QFileInfo::exists(to))
        return true;
    QFile::remove(to);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // Writes to a temporary file that takes the final name only at commit(), so the early returns
    // leave no partial copy behind.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        if (out.write(buffer, n) != n) return false;
    }
    return out.commit();
}
}  // namespace

void savescanimage(const QByteArray& hostPathBytes) {
    EMULMAIN& e = emul();
    Dataform& f = loadedDataform();
    const QString hostPath = win1252ToString(hostPathBytes);
    const qsizetype slash = hostPath.lastIndexOf(QLatin1Char('\\'));
    // For PICS\INV and a.pdf the prefix is INV, the local name INVa.pdf (if cleaning changes
    // nothing) and the upload goes to PICS\INVa.pdf. A path ending in a backslash gives an empty
    // prefix.
    const QString prefix = slash < 0 ? QString() : hostPath.mid(slash + 1);
    const QString name = imageFileName();
    const QString localName = cleanFileName(prefix + name);
    if (localName.isEmpty()) throw AppError(errnum::BadFileName, QStringLiteral("Bad file name or number"));
    const QString local = e.workfolder + QLatin1Char('/') + localName;

    // 0 means the picture comes from the scanner; other values take the chosen file.
    if (e.imagesource == 0) {
        Scanner& s = scanit();
        const QString type = QFileInfo(local).suffix().toLower();
        const bool multiPage = type == QLatin1String("pdf") || type == QLatin1String("tif") || type == QLatin1String("tiff");
        if (s.imageCount() > 1 && multiPage) {
            s.saveAllImages(local);
        } else {
            // A one-page type keeps the page on show.
            const int shown = counter(f.currentpic);
            // The counter is only text, so a number outside the scanned pages falls back to the
            // scanner's current image.
            const QImage page = s.image(shown >= 1 && shown <= s.imageCount() ? shown : s.currentImage());
            if (page.isNull()) throw AppError(errnum::InvalidArgument, QStringLiteral("No image to save"));
            saveScannedImages({page}, local);
        }
    } else if (!copyChosenFile(e.imagefile, local)) {
        f.ScanBox->hide();
        e.uploadresult = 2;
        f.unsetCursor();
        return;
    }
    f.ScanBox->hide();
    // The host gets the name as it was given; only the local one is cleaned. Any answer but 1
    // counts as a failure.
    e.uploadresult = saveuvfile(hostPath + name, local) == 1 ? 1 : 2;
    f.unsetCursor();
}
