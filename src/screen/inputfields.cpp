// Taking the host-screen input fields out of use between screens.
#include "screen/screen.h"

#include "core/emulmain.h"
#include "screen/forms.h"

#include <QWidget>

void HideInputFields() {
    EMULMAIN& e = emul();
    e.menucount = 0;
    if (e.dashdefault == 1 || !dataformWindow()) return;  // looked up once: without it there is nothing to hide
    for (const char* name : {"datainput", "dateinput"}) {
        QWidget* field = dataformControl(name);
        if (field && field->isEnabled()) parkInputField(field);
    }
    if (QWidget* panel = dataformControl("ErrorPANEL")) panel->hide();
}

void ResetScale() {}
