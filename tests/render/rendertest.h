#pragma once
// The real Dataform offscreen with an application window of 10 by 20 pixels per cell,
// a data screen in slot 1 and helpers that store items in the screen model as the
// parser does.
#include "core/emulmain.h"
#include "support/shellfixture.h"

#include <QByteArray>
#include <QRectF>

class Dataform;
class QLabel;
class QLineEdit;

class RenderTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Dataform& form();
    // Items of a slot: display items (full list and delta list), dim items, reverse items.
    void display(int slot, const QByteArray& record);
    void dim(int slot, const QByteArray& record);
    void reverse(int slot, const QByteArray& record);
    // A field request of kind at row, col, as N and W leave it.
    void field(const QByteArray& kind, int row, int col, int length = 10, int width = 10);
    // Draws slot (a full drawing unless it is the one on show).
    void draw(int slot = 1);
    // A full drawing of the slot, whatever is on show.
    void drawFull(int slot = 1);

    QLabel* label(int i);
    QLabel* prompt(int i);
    QLineEdit* reverseBox(int i);
    static QRectF cells(const QWidget* w);
};
