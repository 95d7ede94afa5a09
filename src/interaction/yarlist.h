#pragma once
// The pick list window YarList ("                  Inquiry List"): the header box
// ListHdr, the list listbox (one column: group headings, each followed by its entries)
// and the command bar YarListBar.
// Discarded when it closes, created anew on its next use. Its layout is kept in twips
// (the designed sizes below) and applied in pixels.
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
    // The bar's control with an id (4 previous page, 5 next page); nullptr when none.
    QAction* barControl(int id) const;

    // Twips: the window's size and place, the header box and the list.
    QSizeF formSize{8100, 6240};
    QPointF formPos;
    QRectF hdrRect{0, 0, 5895, 735};
    QRectF listRect{0, 720, 6255, 3615};

    // The window's own font, in which its texts are measured (Courier New 9.75 bold).
    QFont measureFont() const;
    // Places the window and its controls from the twips above.
    void applyLayout();
};

// The one instance; created when missing unless create is false.
YarList* yarList(bool create = true);
// Closes (and so discards) the window when it exists.
void closeYarList();
