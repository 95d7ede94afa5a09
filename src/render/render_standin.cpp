// Stand-in until host screen rendering is built. ClearDataScreen does the model part
// the screen code relies on and hides what it can find by name.
#include "render/render.h"

#include "app/emulmain.h"
#include "commandbar/yarsettings.h"
#include "shell/dataform.h"
#include "screen/forms.h"
#include "screen/screen.h"

#include <QLineEdit>
#include <QWidget>

void DisplayDataForm(int) {}
void ClearDataform() {}
// Only the first step of the display set-up: the terminal rows from the settings form.
void YarSetup() {
    bool ok = false;
    const int rows = yarSettings().txtrows->text().trimmed().toInt(&ok);
    if (!ok || rows <= 0) return;
    emul().termrows = rows;
    if (dataformLoaded() && dataform().termwind) dataform().termwind->setProperty("Rows", rows);
}

void ClearDataScreen() {
    EMULMAIN& e = emul();
    const int s = e.screennumber;
    if (s < 0 || s >= ScreenSlots) return;
    clearSlotLists(s);
    e.reversecount[s] = 0;
    e.reverseused[s] = 0;
    e.normalused[s] = 0;
    e.boxused[s] = 0;
    e.boxcount[s] = 0;
    for (const char* name : {"ErrorPANEL", "popupframe", "popuphead"})
        if (QWidget* w = dataformControl(name)) w->hide();
    for (const char* name : {"datainput", "dateinput"}) parkInputField(dataformControl(name));
}
