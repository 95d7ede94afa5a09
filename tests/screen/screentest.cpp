/*
 * Brings the shared state into GUI mode over a live link before each test and clears forms and
 * sessions after it. Tokens go in and come back through worktext, so a test sees what the parser
 * or a command left over. Items bypass the parser: mode and cursor are set first, since
 * PositionText reads them from the state.
 */
#include "screentest.h"

#include "commands/commands.h"
#include "interaction/oper.h"
#include "interaction/yarlist.h"
#include "link/senddata.h"
#include "link/session.h"
#include "screen/screen.h"

void ScreenTest::SetUp() {
    QorbinTest::SetUp();
    EMULMAIN& e = emul();
    e.loginstate = 5;
    e.guimode = 0;
    ASSERT_TRUE(host.link());
    e.guimode = 1;
    e.dashdefault = 0;
    e.termecho = 0;  // the terminal's echo is the terminal's to test
}

void ScreenTest::TearDown() {
    closeYarList();
    // The form is asked for only if loaded, so the teardown need not create one to delete it.
    if (oper* o = operFormIfLoaded()) delete o;
    sessionTable().clear();
    QorbinTest::TearDown();
}

QByteArray ScreenTest::feed(const QByteArray& token) {
    emul().worktext = token;
    guiemulator();
    return emul().worktext;
}

QByteArray ScreenTest::command(const QByteArray& token) {
    emul().worktext = token;
    QPTEvaluations();
    return emul().worktext;
}

void ScreenTest::store(int mode, int row, int col, const QByteArray& text) {
    emul().videomode = mode;
    emul().cursorrow = row;
    emul().cursorcol = col;
    PositionText(text);
}
