#pragma once
// The query dialog Query: label boxes flabel(1..) and input boxes querybox(1..), twelve
// of each by design (hidden, one row each), the hidden measuring box fonttest and the
// command bar QueryBar with OK and Cancel (positions 1 and 2). The query command fills
// it and keeps the field count in the Tag of flabel(1).
//
// Answers: each shown input box's text followed by Chr(1), then CR; "-1" CR to cancel;
// "END" CR (Enter on a box holding exactly "END") only hides the window, keeping its
// texts. The operator's close cancels; a close by the program answers nothing.
// Geometry is kept in twips (the dialog's units) and applied in pixels.
#include <QDialog>
#include <QList>
#include <QRectF>

class QLabel;
class QLineEdit;
class QToolBar;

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
    QToolBar* QueryBar = nullptr;

    // The dialog's place and size in twips.
    QRectF formTwips{3015, 2280, 8265, 6300};
    void applyFormTwips();

    // A control's geometry in twips.
    static QRectF twips(const QWidget* w);
    static void setTwips(QWidget* w, const QRectF& r);

    // The field count of the current query.
    int fieldCount() const;
    // The answers of the shown input boxes.
    QByteArray answers() const;
    // The operator's actions.
    void barExecute(int position);
    void boxKeyDown(int row, int keyCode);
    // Closes the window without an answer.
    void unload();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void answerAndUnload(const QByteArray& text);
    QLineEdit* makeBox(int row);
    QList<QLabel*> labels;
    QList<QLineEdit*> boxes;
    bool unloading = false;
};

// The one instance; created when missing unless create is false.
Query* queryForm(bool create = true);
// Closes the query dialog without an answer when it exists.
void unloadQuery();
