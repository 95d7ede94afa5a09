#pragma once
// Every message box and input box goes through one Prompter. The Qt prompter shows
// modal boxes; tests install a ScriptedPrompter that answers in order.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

// Button sets and icons, numbered as the system's message boxes are.
enum MsgButtons {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
// Answers.
enum MsgAnswer { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// A file dialog: open (the file must exist) or save (asks before replacing a file).
struct FileBoxRequest {
    bool save = false;
    QString title;
    QString folder;    // where the dialog starts
    QString fileName;  // the name offered
    QString filter;    // "Description (*.ext)"
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // buttons: one of the button sets, optionally plus an icon.
    virtual int msgBox(const QString& text, int buttons, const QString& title) = 0;
    // nullopt when cancelled. password masks the typing.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText, bool password) = 0;
    // The chosen file's path; nullopt when cancelled. Prompters without dialogs cancel.
    virtual std::optional<QString> fileBox(const FileBoxRequest&) { return std::nullopt; }
};

// The prompter in use (the Qt one unless a test installed another).
Prompter& prompter();
// Installs p (not owned); nullptr restores the Qt prompter.
void setPrompter(Prompter* p);
// The program's title, the caption of message boxes.
QString appTitle();

int MsgBox(const QString& text, int buttons = vbOKOnly, const QString& title = {});
// As the system's input box: a cancelled box gives "".
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
std::optional<QString> PasswordBox(const QString& prompt, const QString& title = {});
// File dialogs; nullopt when cancelled.
std::optional<QString> OpenFileBox(const QString& title, const QString& folder, const QString& filter);
std::optional<QString> SaveFileBox(const QString& title, const QString& folder, const QString& filter,
                                   const QString& fileName = {});

class QtPrompter : public Prompter {
public:
    int msgBox(const QString& text, int buttons, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool password) override;
    std::optional<QString> fileBox(const FileBoxRequest& request) override;
};

// Answers prompts from a script, in order. A prompt that does not match the next
// expectation (or comes when none is left) is reported through onUnexpected and
// answered with Cancel / nullopt.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        bool input = false;
        QString text;
        int buttons = 0;
        bool password = false;
    };

    // Expect a message box whose text contains `contains` ("" = any) and answer it.
    ScriptedPrompter& expectMsg(const QString& contains, int answer = vbOK);
    // Expect an input box whose prompt contains `contains`; nullopt answers Cancel.
    ScriptedPrompter& expectInput(const QString& contains, std::optional<QString> answer);
    // Expect a file dialog (open or save) and answer it with a path; nullopt cancels.
    // The request it came with is kept in fileRequests().
    ScriptedPrompter& expectFile(bool save, std::optional<QString> answer);
    // Runs action while the last expected prompt is up, before its answer is given.
    ScriptedPrompter& then(std::function<void()> action);

    int msgBox(const QString& text, int buttons, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool password) override;
    std::optional<QString> fileBox(const FileBoxRequest& request) override;

    const std::vector<Shown>& shown() const { return shownList; }
    const std::vector<FileBoxRequest>& fileRequests() const { return fileList; }
    bool allAnswered() const { return script.empty(); }
    QStringList unexpected() const { return unexpectedList; }
    std::function<void(const QString&)> onUnexpected;

private:
    struct Step {
        bool input = false;
        QString contains;
        int answer = vbOK;
        std::optional<QString> text;
        std::function<void()> action;
        int file = 0;  // 1 an open dialog, 2 a save dialog
    };
    std::deque<Step> script;
    std::vector<Shown> shownList;
    QStringList unexpectedList;
    std::vector<FileBoxRequest> fileList;
    void fail(const QString& what);
};
