/*
 * Sends the program's message, input and file boxes to whichever prompter is installed, looking it
 * up anew on each call so that a switch takes effect with the next box. The free functions only
 * fill in the default title and choose how a cancel is reported. One prompter shows modal Qt
 * dialogs; the other takes its answers from the front of a queue that the expect calls fill at the
 * back. Expectations must therefore be queued in the order the boxes will appear.
 */
#include "core/prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
// Not owned, so the object must outlive its installation: call setPrompter(nullptr) or install
// another before destroying it.
Prompter* installed = nullptr;
}

Prompter& prompter() {
    static QtPrompter qt;
    return installed ? *installed : qt;
}

void setPrompter(Prompter* p) { installed = p; }

QString appTitle() { return QStringLiteral("Kez"); }

int MsgBox(const QString& text, int buttons, const QString& title) {
    return prompter().msgBox(text, buttons, title.isEmpty() ? appTitle() : title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    // Cancel and an empty entry both come back as ""; a caller that must tell them apart needs an
    // optional, as PasswordBox returns.
    return prompter().inputBox(prompt, title.isEmpty() ? appTitle() : title, defaultText, false).value_or(QString());
}

std::optional<QString> PasswordBox(const QString& prompt, const QString& title) {
    return prompter().inputBox(prompt, title.isEmpty() ? appTitle() : title, QString(), true);
}

std::optional<QString> OpenFileBox(const QString& title, const QString& folder, const QString& filter) {
    return prompter().fileBox(FileBoxRequest{false, title, folder, QString(), filter});
}

std::optional<QString> SaveFileBox(const QString& title, const QString& folder, const QString& filter,
                                   const QString& fileName) {
    return prompter().fileBox(FileBoxRequest{true, title, folder, fileName, filter});
}

// The buttons value holds two numbers: the low four bits pick the button set and the bits under
// 0x70 the icon. For example 36 is 32 + 4: 36 & 0x70 gives 32, the question icon, and 36 & 0x0F
// gives 4, Yes and No.
int QtPrompter::msgBox(const QString& text, int buttons, const QString& title) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (buttons & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton b; int answer; };
    std::vector<B> set;
    switch (buttons & 0x0F) {
    case vbOKCancel: set = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        set = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel: set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbYesNo: set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: set = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    // An unknown set number also gets a lone OK, so the list is never empty and front() below is
    // valid.
    default: set = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons sb;
    for (const auto& b : set) sb |= b.b;
    box.setStandardButtons(sb);
    // The order within each set matters: its first entry becomes the default button, so Abort is
    // the default of Abort/Retry/Ignore.
    box.setDefaultButton(set.front().b);
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& b : set)
        if (b.b == chosen) return b.answer;
    // Closed with Escape or the window's close box.
    if ((buttons & 0x0F) == vbAbortRetryIgnore) return vbIgnore;
    // Sets 1, 3 and 5 contain a Cancel button and report vbCancel; Yes/No has none, so it reports
    // vbNo.
    return (buttons & 0x0F) == vbOKOnly ? vbOK : (buttons & 0x0F) == vbYesNo ? vbNo : vbCancel;
}

std::optional<QString> QtPrompter::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                            bool password) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                              password ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
    // getText returns an empty string on cancel too, so only ok separates a cancelled box from an
    // empty entry.
    if (!ok) return std::nullopt;
    return answer;
}

std::optional<QString> QtPrompter::fileBox(const FileBoxRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

ScriptedPrompter& ScriptedPrompter::expectMsg(const QString& contains, int answer) {
    // The step's file member keeps its default 0, which is how msgBox knows that the step is not a
    // file dialog.
    script.push_back(Step{false, contains, answer, std::nullopt, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectInput(const QString& contains, std::optional<QString> answer) {
    script.push_back(Step{true, contains, vbOK, std::move(answer), {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectFile(bool save, std::optional<QString> answer) {
    Step step;
    // input stays false and file is not 0, so neither msgBox nor inputBox will accept this step.
    step.file = save ? 2 : 1;
    step.text = std::move(answer);
    script.push_back(std::move(step));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::then(std::function<void()> action) {
    // Belongs directly after the expect call it extends; a second call replaces the first action,
    // and with an empty queue the action is dropped.
    if (!script.empty()) script.back().action = std::move(action);
    return *this;
}

void ScriptedPrompter::fail(const QString& what) {
    unexpectedList << what;
    if (onUnexpected) onUnexpected(what);
}

int ScriptedPrompter::msgBox(const QString& text, int buttons, const QString&) {
    shownList.push_back(Shown{false, text, buttons, false});
    // On a mismatch the step stays at the front, so the next prompt is compared with the same
    // expectation again.
    if (script.empty() || script.front().input || script.front().file || !text.contains(script.front().contains)) {
        fail(QStringLiteral("unexpected message box: \"%1\"%2")
                 .arg(text, script.empty() ? QString() : QStringLiteral(" (expected \"%1\")").arg(script.front().contains)));
        // Abort/Retry/Ignore offers no Cancel, so Ignore is the answer there, as in QtPrompter
        // when no button was chosen.
        return (buttons & 0x0F) == vbAbortRetryIgnore ? vbIgnore : vbCancel;
    }
    const int answer = script.front().answer;
    const std::function<void()> action = std::move(script.front().action);
    // The step is removed before its action runs, so a box opened by the action meets the next
    // expectation. With steps A and B queued, a box raised by A's action is matched against B, and
    // A's own answer is returned after that.
    script.pop_front();
    if (action) action();
    return answer;
}

std::optional<QString> ScriptedPrompter::inputBox(const QString& prompt, const QString&, const QString&,
                                                  bool password) {
    shownList.push_back(Shown{true, prompt, 0, password});
    if (script.empty() || !script.front().input || !prompt.contains(script.front().contains)) {
        fail(QStringLiteral("unexpected input box: \"%1\"%2")
                 .arg(prompt, script.empty() ? QString() : QStringLiteral(" (expected \"%1\")").arg(script.front().contains)));
        return std::nullopt;
    }
    auto answer = script.front().text;
    const std::function<void()> action = std::move(script.front().action);
    script.pop_front();
    if (action) action();
    return answer;
}

std::optional<QString> ScriptedPrompter::fileBox(const FileBoxRequest& request) {
    fileList.push_back(request);
    const int kind = request.save ? 2 : 1;
    // Message and input steps have file 0 and so match neither kind; title, folder and filter are
    // not compared, only recorded with the request.
    if (script.empty() || script.front().file != kind) {
        fail(QStringLiteral("unexpected %1 dialog in \"%2\"")
                 .arg(request.save ? QStringLiteral("save") : QStringLiteral("open"), request.folder));
        return std::nullopt;
    }
    auto answer = script.front().text;
    const std::function<void()> action = std::move(script.front().action);
    script.pop_front();
    if (action) action();
    return answer;
}
