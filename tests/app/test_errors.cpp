#include "app/emulmain.h"
#include "app/errors.h"
#include "link/standin_calls.h"
#include "support/fixtures.h"

class Errors : public QorbinTest {};

TEST_F(Errors, RetryRepeatsTheFailedStepIgnoreGoesOnAbortReconnects) {
    prompts.expectMsg(QStringLiteral("ERROR 53 File not found in Demo"), vbRetry)
        .expectMsg(QStringLiteral("ERROR 53 File not found in Demo"), vbIgnore)
        .expectMsg(QStringLiteral("ERROR 76 Path not found in Demo"), vbAbort);
    linkStandinCalls().clear();
    QStringList ran;
    int tries = 0;
    Operation op(QStringLiteral("Demo"));
    EXPECT_TRUE(op.step([&] {
        ran << QStringLiteral("a");
        if (++tries < 2) throw AppError(errnum::FileNotFound);
    }));
    EXPECT_TRUE(op.step([&] {
        ran << QStringLiteral("b");
        throw AppError(errnum::FileNotFound);
    }));
    EXPECT_FALSE(op.step([&] {
        ran << QStringLiteral("c");
        throw AppError(errnum::PathNotFound);
    }));
    EXPECT_FALSE(op.step([&] { ran << QStringLiteral("d"); }));
    EXPECT_EQ(ran, (QStringList{"a", "a", "b", "c"}));
    EXPECT_TRUE(op.aborted());
    EXPECT_EQ(linkStandinCalls(), QStringList{QStringLiteral("reconnect")});
    EXPECT_EQ(emul().erroranswer, vbAbort);
}
