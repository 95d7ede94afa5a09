#pragma once
// The report window reportform: a strip reportpanel with the buttons arpreview,
// ardesign, aropen and arsave, under it the engine's viewer arv and designer ARD, both
// bound to the report that was opened last when the window loads. The chooser
// reportopen asks where a report file to open comes from.
#include <QDialog>
#include <QWidget>
#include <memory>

class QGroupBox;
class QListWidget;
class QPushButton;
class ReportDesigner;
class ReportDocument;
class ReportViewer;

class ReportForm : public QWidget {
public:
    explicit ReportForm(QWidget* parent = nullptr);
    // Binds the viewer and designer to crystalreport and shows it in the viewer; the
    // main window's pointer goes back to the default. Failures throw to the loader.
    void load();

    // The buttons' actions.
    void preview();
    void design();
    void openReport();
    void saveReport();

    // The folder the open dialog starts in (kept while the window is open).
    const QString& dialogFolder() const { return startFolder; }

    QGroupBox* reportpanel = nullptr;
    QPushButton* arpreview = nullptr;
    QPushButton* ardesign = nullptr;
    QPushButton* aropen = nullptr;
    QPushButton* arsave = nullptr;
    ReportViewer* arv = nullptr;
    ReportDesigner* ARD = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindAndView(const std::shared_ptr<ReportDocument>& report);
    QString startFolder;
};

// The chooser: "Kez Standard Reports", "Shared Reports", "User Reports".
class ReportOpen : public QDialog {
public:
    explicit ReportOpen(QWidget* parent = nullptr);
    QListWidget* reportopenlist = nullptr;
    QPushButton* reportopen_ok = nullptr;
    QPushButton* reportopen_cancel = nullptr;
    // 0 to 2 the entry chosen, 3 OK with none selected, 4 Cancel (the close box too).
    int choice = 4;
};

// Shows the chooser modal and answers reportsource: the entry's index (0 to 2), 3 for
// OK with none selected, 4 for Cancel or the close box. The answer is also stored.
int runReportOpen();

// The window's geometry rule: the viewer and designer take the window's width less
// 200 twips and its height less the strip and 700 twips, neither below 0.
struct ReportViewerSize {
    double width = 0;
    double height = 0;
};
ReportViewerSize reportViewerSize(double windowWidth, double windowHeight, double panelHeight);
