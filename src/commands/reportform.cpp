// The report window and its source chooser.
#include "commands/reportform.h"
#include "commands/reports.h"

#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/prompter.h"
#include "core/ui.h"
#include "link/linkui.h"
#include "platform/reportengine/reportengine.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

namespace {
// Keeps one report window that shows a report in a viewer or a designer and lets the operator open
// and save report files. reportform() builds the window and runs load() before it publishes the
// pointer, so other callers see it only once it is loaded. Opening runs from the source chooser to
// a file dialog and then to a report object kept in emul().crystalreport, which bindAndView()
// hands to both widgets; saving writes that same object. Layout values are in twips and become
// pixels where widgets are placed.
constexpr double FormWidth = 10680;
constexpr double FormHeight = 9120;
constexpr double PanelHeight = 375;
constexpr double ButtonWidth = 2055;
// The left edges step by 2040 while a button is 2055 wide, so neighbours overlap by 15 twips and
// the last one ends at 8175 of the form's 10680.
constexpr double ButtonLefts[4] = {0, 2040, 4080, 6120};
const QString ReportFilter = QStringLiteral("Crystal Report (*.rpt)");

// Turns null by itself when the window is destroyed, so the next reportform() call builds a new
// one.
QPointer<ReportForm> instance;

int px(double twips) { return twipsToPixels(twips); }

// The operator's own reports folder, made when missing.
QString userReportsFolder() {
    const QString folder = emul().docsfolder + QStringLiteral("/Reports");
    // mkpath() makes missing parent folders too and leaves an existing folder alone, so it can run
    // before each dialog.
    QDir().mkpath(folder);
    return folder;
}

// A host folder that is no folder here (a share such as "\\REPORTS") starts the dialog
// in the operator's reports folder instead.
QString existingOrUserFolder(const QString& folder) {
    return QFileInfo(folder).isDir() ? folder : userReportsFolder();
}
}  // namespace

ReportViewerSize reportViewerSize(double windowWidth, double windowHeight, double panelHeight) {
    // At the first size of 10680 by 9120 with a strip of 375 this gives 10480 by 8045. A window
    // lower than 1075 twips would give a negative height without the clamp.
    return {std::max(0.0, windowWidth - 200), std::max(0.0, windowHeight - panelHeight - 700)};
}

// Builds the widgets only. No report is bound until load() runs, so other code should get the
// window through reportform().
ReportForm::ReportForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("reportform"));
    // Without this, closing would only hide the window, and the next showReportForm() would bring
    // it back instead of loading a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt holds the resize event of a window not yet shown until it is shown, so resizeEvent()
    // first runs when the strip, viewer and designer exist.
    resize(px(FormWidth), px(FormHeight));

    reportpanel = new QGroupBox(this);
    reportpanel->setObjectName(QStringLiteral("reportpanel"));
    reportpanel->setFlat(true);
    reportpanel->setGeometry(0, 0, width(), px(PanelHeight));
    auto button = [this](const char* name, const QString& text, int index) {
        auto* b = new QPushButton(text, reportpanel);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(px(ButtonLefts[index]), 0, px(ButtonWidth), px(PanelHeight));
        return b;
    };
    arpreview = button("arpreview", QStringLiteral("Preview"), 0);
    ardesign = button("ardesign", QStringLiteral("Design"), 1);
    aropen = button("aropen", QStringLiteral("Open"), 2);
    arsave = button("arsave", QStringLiteral("Save"), 3);
    // Nothing to design with when the engine is not there.
    ardesign->setEnabled(reportEngine().available());

    arv = reportEngine().createViewer(this);
    ARD = reportEngine().createDesigner(this);
    arv->setObjectName(QStringLiteral("arv"));
    ARD->setObjectName(QStringLiteral("ARD"));

    connect(arpreview, &QPushButton::clicked, this, [this] { preview(); });
    connect(ardesign, &QPushButton::clicked, this, [this] { design(); });
    connect(aropen, &QPushButton::clicked, this, [this] { openReport(); });
    connect(arsave, &QPushButton::clicked, this, [this] { saveReport(); });
}

void ReportForm::load() {
    EMULMAIN& e = emul();
    // Viewer and designer share one report object, so swapping between them does not change the
    // report.
    ARD->bind(e.crystalreport);
    arv->bind(e.crystalreport);
    arv->setDisplayOption(ReportViewer::GroupTree, true);
    // Exactly one of the two must be hidden: preview() and design() read the hidden flags to tell
    // which side is up.
    ARD->hide();
    const int top = reportpanel->height();
    // Only positions are set here; the sizes come from resizeEvent() when the window is first
    // shown.
    ARD->move(0, top);
    arv->move(0, top);
    arv->setDisplayOption(ReportViewer::Toolbar, true);
    arv->viewReport();
    linkui::setDataformBusyPointer(false);
}

void ReportForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The size rule works in twips, so pixels are converted on the way in and back again on the
    // way out.
    const ReportViewerSize s =
        reportViewerSize(pixelsToTwips(width()), pixelsToTwips(height()), pixelsToTwips(reportpanel->height()));
    arv->resize(px(s.width), px(s.height));
    ARD->resize(px(s.width), px(s.height));
    reportpanel->resize(width(), reportpanel->height());
}

void ReportForm::preview() {
    // A hidden designer means the viewer is already up, so a second click does nothing, not even a
    // refresh.
    if (ARD->isHidden()) return;
    arv->refreshReport();
    ARD->hide();
    arv->show();
}

void ReportForm::design() {
    if (arv->isHidden()) return;
    ARD->show();
    arv->hide();
}

// Does not change which side is up: a report opened while the designer shows stays in the
// designer. Both are bound, so a later swap never brings back the earlier report.
void ReportForm::bindAndView(const std::shared_ptr<ReportDocument>& report) {
    ARD->bind(report);
    arv->bind(report);
    arv->setDisplayOption(ReportViewer::GroupTree, true);
    arv->viewReport();
    arv->refreshReport();
}

void ReportForm::openReport() {
    EMULMAIN& e = emul();
    // Any failure ends the action quietly, a cancelled dialog included.
    try {
        const int source = runReportOpen();
        if (source == 4) return;
        switch (source) {
        case 0: startFolder = existingOrUserFolder(e.reportsfolder); break;
        case 1: startFolder = existingOrUserFolder(e.reportsfolder + QStringLiteral("/Shared")); break;
        case 2: startFolder = userReportsFolder(); break;
        // Answer 3, OK with nothing selected, keeps the folder of the previous open; in a new
        // window it is still empty.
        default: break;
        }
        const std::optional<QString> chosen = OpenFileBox(QString(), startFolder, ReportFilter);
        if (!chosen) return;
        // savescanimage() reads the same field for the picture's name, so choosing a report
        // replaces that name.
        e.imagefile = *chosen;
        if (e.imagefile.isEmpty()) return;
        // Made at the first open and kept in emul(), so it outlives this window and later opens
        // reuse it.
        if (!e.crystalapp) e.crystalapp = reportEngine().createApplication();
        // If this throws, the assignment and the binding are skipped, and the previous report
        // stays both current and on show.
        e.crystalreport = e.crystalapp->openReport(e.imagefile, reportengine::OpenTempCopy);
        bindAndView(e.crystalreport);
    } catch (...) {
    }
}

void ReportForm::saveReport() {
    EMULMAIN& e = emul();
    try {
        // Saving starts in the operator's folder whatever source the report was opened from;
        // startFolder is not used.
        const QString folder = userReportsFolder();
        const std::optional<QString> chosen = SaveFileBox(QString(), folder, ReportFilter);
        if (!chosen || chosen->isEmpty()) return;
        e.imagefile = *chosen;
        if (!e.crystalreport) return;
        e.crystalreport->saveAs(e.imagefile, reportengine::SaveOwnFormat);
    } catch (...) {
    }
}

ReportOpen::ReportOpen(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("reportopen"));
    setWindowTitle(QStringLiteral("Choose Report Source:"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    pal.setColor(QPalette::Text, QColor(0, 0, 0x80));
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 0x80));
    setPalette(pal);

    reportopenlist = new QListWidget(this);
    reportopenlist->setObjectName(QStringLiteral("reportopenlist"));
    // The row number is the answer openReport() switches on, so a new order here needs new cases
    // there. A fourth entry would collide with 3, which means none selected.
    reportopenlist->addItems({QStringLiteral("Kez Standard Reports"), QStringLiteral("Shared Reports"),
                              QStringLiteral("User Reports")});
    reportopen_ok = new QPushButton(QStringLiteral("OK"), this);
    reportopen_ok->setObjectName(QStringLiteral("reportopen_ok"));
    reportopen_ok->setDefault(true);
    reportopen_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    reportopen_cancel->setObjectName(QStringLiteral("reportopen_cancel"));

    // Three list rows fit beside the two buttons.
    const int margin = px(90);
    // Must follow addItems(), since an empty list gives -1 as its row height.
    const int rows = reportopenlist->sizeHintForRow(0) * 3 + 2 * reportopenlist->frameWidth();
    const int buttonW = px(1215);
    const int buttonH = px(375);
    // In twips, the minimum is 1245 - 180 = 1065 and the buttons need 2 * 375 + 90 = 840, so the
    // height is 1245 unless three rows need more than 1065.
    const int h = std::max(px(1245) - 2 * margin, std::max(rows, 2 * buttonH + margin)) + 2 * margin;
    setFixedSize(px(4680), h);
    reportopenlist->setGeometry(margin, margin, width() - buttonW - 3 * margin, h - 2 * margin);
    reportopen_ok->setGeometry(width() - buttonW - margin, margin, buttonW, buttonH);
    reportopen_cancel->setGeometry(width() - buttonW - margin, margin * 2 + buttonH, buttonW, buttonH);

    connect(reportopen_ok, &QPushButton::clicked, this, [this] {
        const QList<QListWidgetItem*> selected = reportopenlist->selectedItems();
        // Set before the dialog closes, because runReportOpen() reads this member and not the
        // result of exec().
        choice = selected.isEmpty() ? 3 : reportopenlist->row(selected.first());
        accept();
    });
    connect(reportopen_cancel, &QPushButton::clicked, this, [this] {
        choice = 4;
        reject();
    });
}

int runReportOpen() {
    ReportOpen dialog(reportformIfLoaded());
    dialog.exec();
    // The close box leaves choice at 4: it counts as Cancel.
    emul().reportsource = dialog.choice;
    return dialog.choice;
}

ReportForm* reportformIfLoaded() { return instance.data(); }

ReportForm& reportform() {
    if (!instance) {
        // Held locally until load() succeeds. If it throws, the half-made window is deleted,
        // instance stays null and the next call starts afresh.
        auto* form = new ReportForm;
        try {
            form->load();
        } catch (...) {
            delete form;
            throw;
        }
        instance = form;
    }
    return *instance;
}

void showReportForm(const QString& caption) {
    ReportForm& f = reportform();
    f.setWindowTitle(caption);
    f.show();
    // show() does nothing for a window already visible, so this and the activation are what bring
    // an open one forward.
    f.raise();
    f.activateWindow();
}
