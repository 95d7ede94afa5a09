// The scripted login: answers the host's login prompts from the boxes of KezLogin.
#include "link/loginsequence.h"

#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "link/kezlogin.h"
#include "link/linkui.h"
#include "link/quicklogin.h"
#include "link/senddata.h"

#include <QLineEdit>
#include <QProgressBar>

// Empty until a caller assigns through the returned reference, which is why send tests it before
// calling it.
std::function<void(const QByteArray&, bool)>& loginSendTap() {
    static std::function<void(const QByteArray&, bool)> tap;
    return tap;
}

namespace {

void send(const QByteArray& text, bool masklog = false) {
    if (loginSendTap()) loginSendTap()(text, masklog);
    senddata(text, masklog);
}

QByteArray boxBytes(const QLineEdit* box) { return stringToWin1252(box->text()); }

// Only the token is upper-cased, so text must be given in capitals: "Enter Password" in the token
// matches "ENTER PASSWORD".
bool anyCase(const QByteArray& token, const char* text) { return token.toUpper().contains(text); }
bool exact(const QByteArray& token, const char* text) { return token.contains(text); }

// The box's text without surrounding blanks, one lower-cased character per send, then CR.
void sendCharByChar(const QLineEdit* box, bool masklog) {
    // For " Bob " this makes four sends: b, o, b and CR. The CR goes unmasked even when the
    // characters are masked.
    const QByteArray text = stringToWin1252(box->text().trimmed().toLower());
    for (char c : text) send(QByteArray(1, c), masklog);
    send(QByteArray(1, CR), false);
}

// The bar is more than display: state 3 reads its value back to decide whether the option menu was
// already answered.
void setProgress(int value) { kezLogin().prglogin->setValue(value); }

// The host refused a value: show its text, bring up the settings form with the box emptied.
void refuse(const QByteArray& shown, QLineEdit* box) {
    // State -1 is handled like 0, so the next user name prompt starts the script again. The loaded
    // test matters because quickLogin() would otherwise create the window just to hide it.
    MsgBox(win1252ToString(shown), vbOKOnly);
    emul().loginstate = -1;
    if (quickLoginLoaded()) quickLogin().hide();
    KezLogin& k = kezLogin();
    k.show();
    box->clear();
}

// Handles one token: the refusals are tested first, then the prompts of the current state. A
// refusal does not return, so the switch still runs on the same token, now with state -1.
void loginStep() {
    EMULMAIN& e = emul();
    KezLogin& k = kezLogin();

    // Refusals, in every state.
    if (anyCase(e.worktext, "INVALID")) refuse(e.worktext, k.txtpassword);
    if (anyCase(e.worktext, "ACCOUNT ENTERED DOES NOT EXIST")) refuse(e.worktext, k.txtaccount);
    if (anyCase(e.worktext, "OPERATOR NOT ON FILE")) {
        // Upper-casing keeps the length, so the position found in the copy also fits the original:
        // with "xxOperator not on file" it is 2, and the message starts at "Operator".
        const int at = int(e.worktext.toUpper().indexOf("OPERATOR NOT ON FILE"));
        refuse(e.worktext.mid(at), k.txtoperatorcode);
    }

    // Code AB and password pw give "AB|pw" and CR. The boxes are read when the answer is sent, not
    // here.
    const auto operatorAnswer = [&]() -> QByteArray {
        return boxBytes(k.txtoperatorcode) + '|' + boxBytes(k.txtoperatorpassword) + CR;
    };

    // States run from 0 (user name) over 1 (password), 2 (account) and 3 (menu and operator
    // prompts) to 4 (last token) and 5 (finished). A login without a user name prompt enters at 3
    // or 4.
    switch (e.loginstate) {
    case -1:
    case 0:
        if (anyCase(e.worktext, "USER NAME")) {
            sendCharByChar(k.txtusername, false);
            e.loginstate = 1;
            setProgress(34);
        }
        if (exact(e.worktext, "login:")) {
            sendCharByChar(k.txtusername, false);
            e.loginstate = 1;
            setProgress(34);
        }
        break;
    case 1:
        // The exact spelling must be tested first, since the looser test below matches it too. It
        // skips the account stage and goes to 3; another spelling, such as "PASSWORD:", is
        // answered with CR LF and leads to state 2.
        if (exact(e.worktext, "Password:")) {
            send(boxBytes(k.txtpassword), true);
            // A short pause before the CR, without letting events run.
            volatile int count = 0;
            while (count < 100000) count = count + 1;
            send(QByteArray(1, CR), false);
            e.loginstate = 3;
            setProgress(51);
        } else if (anyCase(e.worktext, "PASSWORD")) {
            send(boxBytes(k.txtpassword) + CR + LF, true);
            e.loginstate = 2;
            setProgress(51);
        }
        break;
    case 2:
        if (anyCase(e.worktext, "ACCOUNT NAME")) {
            send(boxBytes(k.txtaccount) + CR);
            e.loginstate = 3;
            setProgress(60);
        }
        break;
    case 3:
        if (exact(e.worktext, "does not exist")) {
            MsgBox(win1252ToString(e.worktext), vbOKOnly);
            e.loginstate = -1;
            if (quickLoginLoaded()) quickLogin().hide();
            k.show();
            k.txtaccount->clear();
            k.txtaccount->setFocus();
            break;
        }
        // This answer keeps state 3, so the token is emptied to stop the tests below from
        // answering the same text again.
        if (anyCase(e.worktext, "ENTER ACCOUNT NAME:")) {
            send(boxBytes(k.txtaccount) + CR);
            setProgress(70);
            e.worktext.clear();
        }
        // The bar limits this to one answer: arriving with 51 or 60 sends "1" and sets 65, after
        // which a repeated menu is ignored. An account answer above sets 70 and blocks it as well.
        if (anyCase(e.worktext, "ENTER OPTION OR Q :") && k.prglogin->value() < 65) {
            send(QByteArray("1") + CR);
            setProgress(65);
            e.worktext.clear();
        }
        // The operator's password travels with the code, so the token is cleared before the "ENTER
        // PASSWORD" test below could send it a second time.
        if (anyCase(e.worktext, "OPERATOR CODE")) {
            send(operatorAnswer(), true);
            e.loginstate = 4;
            setProgress(75);
            e.worktext.clear();
        }
        if (anyCase(e.worktext, "OPERATOR INITIALS")) {
            send(operatorAnswer(), true);
            e.loginstate = 4;
            setProgress(75);
            e.worktext.clear();
        }
        if (anyCase(e.worktext, "ENTER PASSWORD")) {
            send(boxBytes(k.txtoperatorpassword) + CR, true);
            e.loginstate = 4;
            setProgress(80);
            e.worktext.clear();
        }
        break;
    case 4:
        if (anyCase(e.worktext, "ENTER PASSWORD")) {
            sendCharByChar(k.txtoperatorpassword, true);
            setProgress(89);
        }
        // Whatever the token holds, one pass through state 4 ends the script; a password prompt in
        // it is answered first.
        e.loginstate = 5;
        linkui::showLoggedIn();
        break;
    default:
        break;
    }
}

}  // namespace

void LoginSequence() {
    Operation op(QStringLiteral("LoginSequence"));
    op.step([] { loginStep(); });
}
