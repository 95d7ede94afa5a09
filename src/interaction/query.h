#pragma once
// The query dialog Query: label boxes flabel(1..) and input boxes querybox(1..), twelve
// of each by design (hidden, one row each), and the hidden measuring box fonttest.
// Geometry is kept in twips (the dialog's units) and applied in pixels. Deleted when
// it closes; created anew on its next use.
#include <QDialog>
#include <QList>
#include <QRectF>

class QLabel;
class QLineEdit;

class Query : public QDialog {
public:
    explicit Query(QWidget* parent = nullptr);

    // Members 1..upperIndex() (index 0 unused).
    QLabel* flabel(int i) const;
    QLineEdit* querybox(int i) const;
    int upperIndex() const { return int(labels.size()) - 1; }
    // Creates members upperIndex()+1 .. i: hidden, at the place of member 1.
    void growTo(int i);
    QWidget* fonttest = nullptr;

    // The dialog's place and size in twips.
    QRectF formTwips{1500, 1500, 6000, 6720};
    void applyFormTwips();

    // A control's geometry in twips.
    static QRectF twips(const QWidget* w);
    static void setTwips(QWidget* w, const QRectF& r);

private:
    QList<QLabel*> labels;
    QList<QLineEdit*> boxes;
};

// The one instance; created when missing unless create is false.
Query* queryForm(bool create = true);
