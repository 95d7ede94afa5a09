#pragma once
// The host commands by letter. Each group of commands lives in a file of its own and
// declares its letters here; the dispatch table in qptevaluations.cpp lists them.
class Operation;

using HostCommandFn = void (*)(Operation& op);

// The command of a letter ("@" or "A" to "Y", upper case only); nullptr for any other
// character and for letters without a command.
HostCommandFn hostCommand(char letter);

// Screen and mode commands.
void commandAt(Operation& op);  // "@"
void commandD(Operation& op);
void commandF(Operation& op);
void commandG(Operation& op);
void commandO(Operation& op);
void commandQ(Operation& op);
void commandR(Operation& op);
void commandS(Operation& op);
void commandU(Operation& op);
void commandV(Operation& op);
void commandY(Operation& op);

// Host dialogs and lists.
void commandI(Operation& op);
void commandK(Operation& op);
void commandL(Operation& op);
void commandM(Operation& op);

// Help and error panels.
void commandC(Operation& op);
void commandE(Operation& op);
void commandH(Operation& op);

// Host files, uploads and pictures.
void commandA(Operation& op);
void commandP(Operation& op);

// Lookups and the browser pane.
void commandX(Operation& op);
void commandB(Operation& op);

// Reports.
void commandJ(Operation& op);

// The document window.
void commandT(Operation& op);
