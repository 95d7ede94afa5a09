// Stand-in until the command channel is built.
#include "commands/commands.h"

void QPTEvaluations() {}
