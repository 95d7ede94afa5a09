// The scripted login: (state, token) -> what is sent, the new state, the progress bar,
// whether the token is used up, and the host's refusals.
#include "link/linktest.h"

#include "core/emulmain.h"
#include "link/kezlogin.h"
#include "link/loginsequence.h"
#include "link/quicklogin.h"

#include <QLineEdit>
#include <QProgressBar>

namespace {
// One call of the send tap. Equality includes the masked flag, so a row fails when the right bytes
// go out with the wrong flag: the state 4 password row wants "s" and "x" masked but the closing CR
// not.
struct Sent {
    QByteArray text;
    bool masked;
    bool operator==(const Sent& o) const { return text == o.text && masked == o.masked; }
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Sent.
// Percent-encoding keeps control bytes readable in a failure: a masked "\r" prints as "%0D"*.
void PrintTo(const Sent& s, std::ostream* os) { *os << '"' << s.text.toPercentEncoding().toStdString() << '"' << (s.masked ? "*" : ""); }

struct Row {
    const char* name;
    int state;
    int progressBefore;
    QByteArray token;
    QList<Sent> sent;
    int newState;
    int progress;  // -1: unchanged
    // Compared directly with worktext.isEmpty(), so false demands that text is left over.
    bool tokenEmptied;
};
}  // namespace

class LoginSequenceTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        unloadKezLogin();
        unloadQuickLogin();
        KezLogin& k = kezLogin();
        // The blanks and mixed case matter: the table expects j, o, e, so the name must go out
        // trimmed and in lower case, while the password keeps its case.
        k.txtusername->setText(QStringLiteral("  JoE "));
        k.txtpassword->setText(QStringLiteral("Pw1"));
        k.txtaccount->setText(QStringLiteral("ACME"));
        k.txtoperatorcode->setText(QStringLiteral("OP"));
        k.txtoperatorpassword->setText(QStringLiteral("Sx"));
        loginSendTap() = [this](const QByteArray& t, bool m) { sent << Sent{t, m}; };
    }
    void TearDown() override {
        // The tap captures this fixture, so it is cleared before the fixture is destroyed; a later
        // send would otherwise append to a dead list.
        loginSendTap() = nullptr;
        unloadKezLogin();
        unloadQuickLogin();
        LinkTest::TearDown();
    }
    QList<Sent> sent;
};

TEST_F(LoginSequenceTest, StateTokenTable) {
    const QList<Sent> user = {{"j", false}, {"o", false}, {"e", false}, {"\r", false}};
    // A token holding both prompts is answered once for each, eight sends in all, yet the state
    // ends at 1.
    QList<Sent> userTwice = user + user;
    // The progress bar is an input as well as a result. In state 3 the menu prompt is answered
    // with 1 when the bar stands at 60, but ignored at 70, the value the account answer leaves.
    const QList<Row> rows = {
        {"NT user name prompt", 0, 0, "Please enter USER NAME", user, 1, 34, false},
        {"user name any case", 0, 0, "user name?", user, 1, 34, false},
        {"UNIX login prompt", 0, 0, "host login: ", user, 1, 34, false},
        {"Login: is not login:", 0, 0, "Login: ", {}, 0, -1, false},
        {"both prompts: sent twice", 0, 0, "USER NAME login:", userTwice, 1, 34, false},
        {"state -1 answers too", -1, 0, "login:", user, 1, 34, false},
        {"UNIX password", 1, 34, "Password:", {{"Pw1", true}, {"\r", false}}, 3, 51, false},
        {"NT password, lower case", 1, 34, "password:", {{"Pw1\r\n", true}}, 2, 51, false},
        {"NT password", 1, 34, "PASSWORD", {{"Pw1\r\n", true}}, 2, 51, false},
        {"NT account", 2, 51, "ACCOUNT NAME:", {{"ACME\r", false}}, 3, 60, false},
        {"account prompt", 3, 60, "Enter Account Name: ", {{"ACME\r", false}}, 3, 70, true},
        {"account then option: only account", 3, 60, "ENTER ACCOUNT NAME: ENTER OPTION OR Q :", {{"ACME\r", false}}, 3, 70, true},
        {"menu option", 3, 60, "enter option or q :", {{"1\r", false}}, 3, 65, true},
        {"menu option after account", 3, 70, "ENTER OPTION OR Q :", {}, 3, -1, false},
        {"operator code", 3, 65, "OPERATOR CODE", {{"OP|Sx\r", true}}, 4, 75, true},
        {"operator initials", 3, 65, "Operator Initials", {{"OP|Sx\r", true}}, 4, 75, true},
        {"operator password at account stage", 3, 65, "ENTER PASSWORD", {{"Sx\r", true}}, 4, 80, true},
        {"operator password", 4, 75, "Enter Password", {{"s", true}, {"x", true}, {"\r", false}}, 5, 89, false},
        {"no prompt in state 4", 4, 75, "WELCOME", {}, 5, -1, false},
        {"state 2 ignores user name", 2, 51, "USER NAME", {}, 2, -1, false},
        {"logged in: nothing", 5, 89, "USER NAME login: ENTER PASSWORD", {}, 5, -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sent.clear();
        emul().loginstate = r.state;
        kezLogin().prglogin->setValue(r.progressBefore);
        emul().worktext = r.token;
        LoginSequence();
        EXPECT_EQ(sent, r.sent);
        EXPECT_EQ(emul().loginstate, r.newState);
        EXPECT_EQ(kezLogin().prglogin->value(), r.progress < 0 ? r.progressBefore : r.progress);
        EXPECT_EQ(emul().worktext.isEmpty(), r.tokenEmptied);
    }
}

// In state 4 the password goes out one character per send, so an empty box yields just the
// unmasked CR, and the state still moves on to 5.
TEST_F(LoginSequenceTest, EmptyOperatorPasswordSendsOnlyCr) {
    kezLogin().txtoperatorpassword->clear();
    emul().loginstate = 4;
    emul().worktext = "ENTER PASSWORD";
    LoginSequence();
    EXPECT_EQ(sent, (QList<Sent>{{"\r", false}}));
    EXPECT_EQ(emul().loginstate, 5);
}

struct RefusalRow {
    const char* name;
    int state;
    QByteArray token;
    const char* shown;
    // A pointer to member lets a row name the box without a form instance; k.*r.emptied binds it
    // later.
    QLineEdit* KezLogin::*emptied;
};

TEST_F(LoginSequenceTest, RefusalsEmptyTheRightBoxAndBringUpTheSettingsForm) {
    const QList<RefusalRow> rows = {
        {"invalid password", 1, "Login invalid, try again", "Login invalid, try again", &KezLogin::txtpassword},
        {"account missing", 3, "The Account entered does not exist", "The Account entered does not exist",
         &KezLogin::txtaccount},
        {"operator missing", 4, "xx Operator not on file!", "Operator not on file!", &KezLogin::txtoperatorcode},
        {"does not exist (exact)", 3, "VOC does not exist", "VOC does not exist", &KezLogin::txtaccount},
    };
    for (const RefusalRow& r : rows) {
        SCOPED_TRACE(r.name);
        KezLogin& k = kezLogin();
        // The previous row emptied one of these boxes, so all three are filled again; the count of
        // 2 below relies on it.
        k.txtpassword->setText(QStringLiteral("Pw1"));
        k.txtaccount->setText(QStringLiteral("ACME"));
        k.txtoperatorcode->setText(QStringLiteral("OP"));
        // Both windows start with the opposite of the expected visibility, so the later checks
        // prove a change.
        k.hide();
        quickLogin().show();
        // Queued first because the message comes up inside LoginSequence. It can be just part of
        // the token: "xx Operator not on file!" loses its leading "xx ".
        prompts.expectMsg(QString::fromLatin1(r.shown));
        emul().loginstate = r.state;
        emul().worktext = r.token;
        LoginSequence();
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(prompts.shown().back().text, QString::fromLatin1(r.shown));
        EXPECT_EQ(emul().loginstate, -1);
        EXPECT_TRUE(k.isVisible());
        EXPECT_FALSE(quickLogin().isVisible());
        EXPECT_TRUE((k.*r.emptied)->text().isEmpty());
        int filled = 0;
        for (QLineEdit* b : {k.txtpassword, k.txtaccount, k.txtoperatorcode}) filled += b->text().isEmpty() ? 0 : 1;
        EXPECT_EQ(filled, 2) << "only one box is emptied";
    }
}

// The refusal sets state -1 and the same call goes on with the token: its "login:" is answered
// with j, o, e and CR, which makes four sends and leaves state 1.
TEST_F(LoginSequenceTest, RefusalThenTheSameTokenIsAnsweredAsStateMinusOne) {
    prompts.expectMsg(QStringLiteral("INVALID"));
    emul().loginstate = 1;
    emul().worktext = "INVALID login\r\nlogin:";
    LoginSequence();
    EXPECT_EQ(emul().loginstate, 1) << "state -1 answers the user name prompt in the same token";
    EXPECT_EQ(sent.size(), 4);
    EXPECT_TRUE(kezLogin().txtpassword->text().isEmpty());
}
