// Stand-in until host screen rendering is built.
#include "render/render.h"

void DisplayDataForm(int) {}
void ClearDataform() {}
void YarSetup() {}
