#pragma once
// Saving a lookup's column layout to the operator's profile on the host.
#include <QByteArray>
#include <QString>

class ReportList;

// The three lists the host's layout savers take, built from a grid's columns in the
// grid's order: names (the column's tag, else its caption), positions and widths in
// twips, numbers written with a blank before a non-negative value, items joined by ",".
struct LayoutLists {
    QByteArray names;
    QByteArray positions;
    QByteArray widths;
    int columns = 0;
};
// A width beyond 16 bits in twips throws AppError 6.
LayoutLists layoutLists(const ReportList& grid);

// Saves the layout of the lookup of kind "P" (products and their sales history), "C"
// or "V" and tells the operator the outcome. "0" when the host session could not
// connect, else "" (also when a prompt was cancelled; any other kind only connects).
QString SaveLookupLayout(const QString& kind);
