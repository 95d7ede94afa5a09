// The host-command panels are Dataform's own controls, made with the window.
#include "shell/hostpanels.h"

#include "shell/dataform.h"

QWidget* yarContextBox() { return dataform().YarContext; }
QListWidget* contextHelpList() { return dataform().HELPBOX; }
QPushButton* contextHeadButton() { return dataform().contexthead; }
QPushButton* errorPanel() { return dataform().ErrorPANEL; }
QWidget* popupFrame() { return dataform().popupframe; }
