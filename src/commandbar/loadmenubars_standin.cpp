// Stand-in until the loader from the host is built: FKEYBAR gets the built-in layout.
#include "commandbar/loadmenubars.h"

#include "shell/barlayouts.h"
#include "shell/dataform.h"

void LoadMenuBars() { loadBuiltinFkeyLayout(*dataform().FKEYBAR); }
