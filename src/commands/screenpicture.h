#pragma once
// Pictures of the screen for printing and the clipboard.
#include <QImage>

class QPrinter;

// The window the operator works in (the active window, else the main frame), as drawn.
QImage CaptureForegroundWindow();
// Prints the picture on one page of the printer, scaled to fit it, in portrait or
// landscape by the picture's aspect ratio; the job ends when it returns. Throws AppError
// 482 when the printer cannot be opened.
void PrintPictureFitPage(QPrinter& printer, const QImage& picture);
