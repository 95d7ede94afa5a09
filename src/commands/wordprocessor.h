#pragma once
// The word-processor panel wppanel: the block of lines its text goes to the host as
// (wpsend), the editor's keys and typing, the OK, Cancel and Spell buttons, and the
// spell checker's events on the two editors (datainput and wpdatainput).
#include <QByteArray>
#include <QList>
#include <functional>

class Dataform;

// The lines of the block, each without its CR: the text (line breaks already "^") cut
// at lineLength characters; a "^" ends a line (kept), else a line that does not hold the
// rest of the text ends in front of its last blank when that is not its first
// character (the blank begins the next line), else it is cut hard. A lineLength below 1
// gives no limit: one line per "^".
QList<QByteArray> wpLines(QByteArray text, int lineLength);

// Sends the editor's text: Chr(1) "&WPSTART&", the lines each with CR, then "&WPDONE&" CR,
// or "&WPDONECMD&" CR and the command (a function-key string) when there is one; the
// editor is emptied. An empty text at a host menu sends the menu choice and CR only; an
// empty text on a field that had data (fielddata, or the value the field request showed)
// goes as "DELETE".
void wpsend(const QByteArray& command);
void wpok_Click();
// Asks before dropping a changed text; then function key 8 goes without the text.
void wpcancel_Click();
// Checks the text's spelling twice over (the second pass over the text as the first
// left it).
void wpspell_Click();

// The F8 rule of the command bar and the menu bar's Back while the panel is open: a
// changed text asks "Text Changes will be lost, are you sure?" (No: the focus goes back
// to the editor; Yes: dropKey sends the key alone); an unchanged text goes with
// wpsend(keyString).
void wpBackRule(const QByteArray& keyString, const std::function<void()>& dropKey);

// The editor's events (key codes and shift states as the edit boxes report them).
void wpdatainput_KeyDown(int keyCode, int shift);
void wpdatainput_KeyPress(int& charCode);
void wpdatainput_Change();
void wpdatainput_GotFocus();
void wpdatainput_LostFocus();
void wpdatainput_MouseMove(int button, int shift, int x, int y);

// The spell checker's events.
void VSSpell1_FoundWord();
void VSSpell1_Replace(int choice);
void VSSpell1_Finished();
void VSSpell1_TypedWord(int start, int length);

// Runs a window handler that has no error report of its own: a failure becomes a line
// of the debug log (name, number and description) and the handler ends.
void runQuietly(const char* name, const std::function<void()>& fn);

// Gives the panel's editor, buttons and Dataform's spell checker their handlers.
void connectWordProcessor(Dataform& form);

// The checker's typing switches (T 3 and S 1 follow the editor, 0 and 0 do not) and the
// capitals option, as the command bar's "Check Spelling" and capitals items set them.
void setLiveSpellCheck(int mode, int flag);
void setSpellCapitals(bool on);
struct SpellOptions {
    int mode = 0;
    int flag = 0;
    bool capitals = false;
};
SpellOptions spellOptions();
