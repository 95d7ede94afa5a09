#pragma once
// Mouse releases on host-screen items become click reports to the host: STX, a code
// letter, CR, the position ("column.row", "F0.0" for a grid), "." and the field text
// (absent for link and image buttons), CR.
//
// The click guard: skiplistclick (a pick from a list or lookup grid) and
// skipimageclick (an image-button click) make the next release on a display label,
// dim label or grid report nothing; one release clears at most one flag.
//
// Handlers take (index, button 1 left / 2 right / 4 middle, shift, x, y) as the
// controls' events give them; x and y are not used.
#include <QByteArray>

class Dataform;
class QGroupBox;
class QWidget;

// The field-text rule: the active input field's text (the field editor after its
// display-text rule, the date field without its empty mask, the word-processor field).
QByteArray fieldTextRule();

// The position rules, from a label's Left and Top in cells (offsets added).
int displayColumn(double x);
int displayRow(double y);
int linkColumn(double x);
// STX, code, CR, position, then "." and the field text when there is one, CR.
QByteArray clickReport(char code, const QByteArray& position, const QByteArray* fieldText);

void Normal(int index, int button, int shift, double x, double y);
void DIMDISPLAY_MOUSEUP(int index, int button, int shift, double x, double y);
void LINKBUTTON_MOUSEMOVE(int index, int button, int shift, double x, double y);
void IGRID_MOUSEUP(int index, int button, int shift, double x, double y);
void ImageButton(int index, int button, int shift, double x, double y);

// The image panel on the application window (made hidden when missing): the buttons
// ImageDisplay ("s") and ImageHistory ("q") report on the label whose index is its Tag.
QGroupBox* imagePanel();
void ImageDisplay_Click();
void ImageHistory_Click();

// Gives a host-screen control its mouse events: releases (and moves, for the labels and
// the application window) go to the handlers above and to the hover.
void watchHostScreenMouse(QWidget* control);
// The data window's part: its application window's moves, the bubble's timer.
void connectHostScreenMouse(Dataform& form);
