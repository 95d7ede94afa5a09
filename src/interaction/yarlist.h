#pragma once
// The pick list window YarList ("                  Inquiry List"): the header box
// ListHdr, the list listbox (one column; FillAList builds its rows) and the command bar
// YarListBar with OK, Add, Cancel, Previous and Next, known by their position 1 to 5.
//
// Each operator action is one answer to the host (the row number of a pick, "INSERT",
// "PPAGE", "NPAGE" or "-1", each with CR). The window is discarded when it closes and
// created anew on its next use; the operator's own close answers "-1", a close by the
// program answers nothing. Its layout is kept in twips and applied in pixels.
#include "platform/reportlist/reportlist.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QAction;
class QPlainTextEdit;
class QToolBar;

class YarList : public QWidget {
public:
    explicit YarList(QWidget* parent = nullptr);

    QPlainTextEdit* ListHdr = nullptr;
    ReportList* listbox = nullptr;
    QToolBar* YarListBar = nullptr;
    // The bar's command at a position (1 OK, 2 Add, 3 Cancel, 4 Previous, 5 Next).
    QAction* barControl(int position) const;

    // Twips: the window's size and place, the header box and the list.
    QSizeF formSize{8100, 6240};
    QPointF formPos;
    QRectF hdrRect{0, 0, 5895, 735};
    QRectF listRect{0, 720, 6255, 3615};

    // The window's own font, in which its texts are measured (Courier New 9.75 bold).
    QFont measureFont() const;
    // Places the window and its controls from the twips above.
    void applyLayout();
    // The list's and the header's fonts and the list's colours from the settings.
    void applyListLook();

    // The operator's actions.
    void listKeyDown(int keyCode, int shift);
    void barExecute(int position);
    void rowDoubleClicked(int row);
    // Closes the window without an answer.
    void unload();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Sends the pick of the selected row and closes.
    void pickSelected();
    void answerAndClose(const QByteArray& text);
    bool unloading = false;
};

// The number a pick answers: a row whose text starts with a blank (a continuation or a
// blank row) answers the row above it.
int pickAnswer(int row, const QString& text);

// The one instance; created when missing unless create is false.
YarList* yarList(bool create = true);
// Closes (and so discards) the window without an answer when it exists.
void closeYarList();
