#pragma once
// EMULMAIN: the one shared state block. Each subsystem owns the part named after it;
// fields are read and written directly (emul().guimode). Tests call resetEmul() for a
// fresh block.
#include "core/state/appstate.h"
#include "core/state/commandbarstate.h"
#include "core/state/commandsstate.h"
#include "core/state/dashboardstate.h"
#include "core/state/hostdbstate.h"
#include "core/state/interactionstate.h"
#include "core/state/linkstate.h"
#include "core/state/lookupsstate.h"
#include "core/state/renderstate.h"
#include "core/state/screenstate.h"
#include "core/state/shellstate.h"
#include "core/state/terminalstate.h"

struct EMULMAIN : AppState,
                  ShellState,
                  HostdbState,
                  LinkState,
                  TerminalState,
                  ScreenState,
                  RenderState,
                  CommandsState,
                  InteractionState,
                  CommandbarState,
                  DashboardState,
                  LookupsState {};

EMULMAIN& emul();

// Replaces the block by a default-constructed one (every field its type's zero).
void resetEmul();

// Gives the block its start-up values (the first steps of Main): item stores,
// constants, line-drawing table, fonts, function-key strings and fixed values.
void InitSharedState();

// Text constants and the UniVerse marks.
inline constexpr char CR = '\r';
inline constexpr char LF = '\n';
inline constexpr const char* crlf = "\r\n";
inline constexpr char FM = char(254);   // field mark
inline constexpr char VM = char(253);   // value mark
inline constexpr char SVM = char(252);  // sub-value mark
