#pragma once
// The spell checker on Hunspell: a check over a text that asks the operator about each
// misspelled word and raises events the owner turns into edits of its editors, and a
// typing check that follows one editor and reports misspelled words as they end.
//
// Positions (wordStart, the typed-word event's start) are QString indexes into the text,
// which are the cursor positions of a QTextEdit or QLineEdit holding that text.
//
// Switches, written by the owner:
// - S: 1 computes suggestions for the operator's dialog, 0 leaves the list empty;
// - T: 3 follows the watched editor while typing, 0 does not;
// - U: yes beeps at a misspelled word the typing check finds.
// The reply, written by the owner in its found-word handler: 4 asks the operator about
// the word; any other value passes over it (it is 0 when the event is raised).
//
// The dictionary: Hunspell's .aff and .dic files (UTF-8 or ISO 8859 encodings), loaded
// on the first check; en_US from the system's Hunspell folder unless set.
#include <QObject>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Hunspell;
class QTextEdit;

class SpellChecker : public QObject {
    Q_OBJECT
public:
    // The operator's answer about one word.
    enum class Answer { Change, ChangeAll, Ignore, IgnoreAll, Cancel };
    struct Decision {
        Answer answer = Answer::Cancel;
        QString replacement;  // for Change and Change All
    };
    // Asks the operator about word with its suggestions. The default shows SpellDialog.
    using Asker = std::function<Decision(const QString& word, const QStringList& suggestions)>;

    explicit SpellChecker(QObject* parent = nullptr);
    ~SpellChecker() override;

    // The dictionary as the path without ".aff"/".dic"; takes effect at the next check.
    // The words of Ignore All and Change All are kept until the dictionary changes.
    void setDictionary(const QString& basePath);
    QString dictionary() const { return dictPath; }
    // Loads the dictionary when needed; false when it cannot be loaded.
    bool available();

    QString text;
    // Checks text. Raises foundWord for each misspelled word (and for each later
    // occurrence of a word changed with Change All), replace after the operator's
    // change, and finished at the end (also after Cancel). Afterwards text is the
    // checked text and resultCount() the number of changes made.
    void check();
    int resultCount() const { return changes; }

    // The word foundWord is about.
    int wordStart() const { return start; }
    int wordLength() const { return length; }
    // The replacement a replace event offers: A for choices 1 (Change) and 2 (Change
    // All); B is the word as it was found (written back by the owner as it likes).
    QString offeredA;
    QString offeredB;

    int switchS = 0;
    int switchT = 0;
    bool switchU = false;
    int reply = 0;

    // Words written in capitals are checked only while this is on.
    void setCheckCapitals(bool on) { capitals = on; }
    bool checkCapitals() const { return capitals; }

    // The editor the typing check follows (nullptr: none).
    void watch(QTextEdit* editor);
    QTextEdit* watched() const;

    // The dialog's stand-in for tests; an empty one restores the dialog.
    void setAsker(Asker a) { asker = std::move(a); }

    // Whether Hunspell knows the word (true for words that are not checked).
    bool isCorrect(const QString& word);
    QStringList suggestions(const QString& word);

Q_SIGNALS:
    void foundWord();
    void replace(int choice);
    void finished();
    void typedWord(int start, int length);

private:
    void typed(int position, int removed, int added);
    bool checks(const QString& word) const;
    std::string encode(const QString& s) const;
    QString decode(const std::string& s) const;

    QString dictPath;
    std::unique_ptr<Hunspell> hunspell;
    bool loadTried = false;
    bool utf8 = true;
    bool capitals = false;
    int changes = 0;
    int start = 0;
    int length = 0;
    QSet<QString> ignored;
    QHash<QString, QString> changeAll;
    QPointer<QTextEdit> watchedEditor;
    QMetaObject::Connection watchConnection;
    Asker asker;
};

// The operator's dialog of a check: the word, a change-to box, the suggestions and the
// buttons change, changeall, ignore, ignoreall and cancel (object names as written).
SpellChecker::Decision askSpellDialog(const QString& word, const QStringList& suggestions);
