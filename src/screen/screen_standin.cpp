// Stand-in until the screen model is built.
#include "screen/screen.h"

void guiemulator() {}
void HideInputFields() {}
