#pragma once
// The scan box on Dataform: acquiring pages from a scanner, looking through them, naming
// the scan and handing the image button's click report to the host; and savescanimage,
// which puts the chosen or scanned picture into the work folder and uploads it.
#include <QByteArray>
#include <QString>

class Dataform;
class Scanner;

// Dataform for a host command: AppError 91 when it has not been loaded (a host command
// never loads the window itself).
Dataform& loadedDataform();

// The scanning control (created on first use, kept while the program runs).
Scanner& scanit();

// Connects the scan box's buttons and the scanning control's events (Dataform's design).
void connectScanBox(Dataform& form);

// The image button's answer "scanner": shows the scan box at the top left of its
// container and in front, clears the pages and counters of the last scan, disables the
// page buttons and keeps clickReport in pendingreply until the scan is saved.
void openScanBox(const QByteArray& clickReport);

// The scan box's handlers.
void ScanAcquire();
void scanback_Click();
void scanforward_Click();
void scanpickcancel_Click();
void scanpicsave_Click();
// Key-down of the save button: F2 sends the kept click report, F8 closes the box.
void scanpicsave_KeyDown(int keyCode);
// The scanning control's events: a page has arrived; the acquisition has ended.
void scanit_ImageAcquired();
void scanit_AcquisitionEnded();

// The file name of the picture chosen last: imagefile after its last "\" or "/".
QString imageFileName();

// Puts the picture (the scan, or a copy of the chosen file) into the work folder as the
// host path's last part followed by the picture's name, uploads it to the host path and
// the name, and sets uploadresult (1 done, 2 failed); hides the scan box. A chosen file
// that cannot be copied uploads nothing (2). Failures to save a scan throw AppError.
void savescanimage(const QByteArray& hostPath);
