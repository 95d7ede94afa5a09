/*
 * Steps through a text with a word-boundary finder and puts each candidate word through a filter,
 * the remembered answers and then Hunspell, which is loaded on first need. check() keeps the
 * current word's place in the members and raises foundWord, whose handler must set reply before
 * the emit returns, so it has to be connected directly. Accepted replacements are written into
 * text first and announced afterwards. The typing check sends single finished words through the
 * same isCorrect(), so words ignored during a check are passed over while typing too.
 */
#include "platform/spell/spellchecker.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <hunspell.hxx>

namespace {

// Path without an extension; available() appends .aff and .dic to it.
const char* const DefaultDictionary = "/usr/share/hunspell/en_US";

bool hasLetter(const QString& w) {
    for (QChar c : w)
        if (c.isLetter()) return true;
    return false;
}

// A character that continues a word (an apostrophe inside "don't" included).
bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('\'') || c == QChar(0x2019);
}

// The next word of the finder's text at or after from: its start and length, or -1.
std::pair<int, int> nextWord(QTextBoundaryFinder& f, int from) {
    f.setPosition(from);
    if (!f.isAtBoundary()) f.toPreviousBoundary();
    int p = f.position();
    while (p >= 0 && p < f.string().size()) {
        const bool starts = f.boundaryReasons() & QTextBoundaryFinder::StartOfItem;
        const int q = f.toNextBoundary();
        if (q < 0) break;
        if (starts && p >= from && hasLetter(f.string().mid(p, q - p))) return {p, q - p};
        p = q;
    }
    return {-1, 0};
}

}  // namespace

SpellChecker::SpellChecker(QObject* parent) : QObject(parent) {
    const QString env = qEnvironmentVariable("QORBIN_SPELL_DICTIONARY");
    dictPath = env.isEmpty() ? QString::fromLatin1(DefaultDictionary) : env;
}

// Defined here, where Hunspell is a complete type, because the header only forward-declares it and
// unique_ptr needs the full type to delete it.
SpellChecker::~SpellChecker() = default;

void SpellChecker::setDictionary(const QString& basePath) {
    dictPath = basePath;
    // The words ignored or changed throughout belong to the dictionary they were found with.
    ignored.clear();
    changeAll.clear();
    hunspell.reset();
    // Without this, a failed load of the previous dictionary would keep available() from trying
    // the new one.
    loadTried = false;
}

bool SpellChecker::available() {
    if (hunspell) return true;
    // A failed load is remembered, so the files are not probed again for every word.
    if (loadTried) return false;
    loadTried = true;
    const QString aff = dictPath + QStringLiteral(".aff");
    const QString dic = dictPath + QStringLiteral(".dic");
    if (!QFileInfo(aff).isReadable() || !QFileInfo(dic).isReadable()) return false;
    hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    // encode() and decode() depend on this flag, so a dictionary has to be loaded before either is
    // used.
    utf8 = QString::fromStdString(hunspell->get_dict_encoding()).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    return true;
}

std::string SpellChecker::encode(const QString& s) const {
    return utf8 ? s.toStdString() : s.toLatin1().toStdString();
}

QString SpellChecker::decode(const std::string& s) const {
    return utf8 ? QString::fromStdString(s) : QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// With capitals off, a word needs at least one lowercase letter to be checked: "NATO" is passed
// over, "Nato" is not. A digit anywhere excludes the word.
bool SpellChecker::checks(const QString& word) const {
    if (ignored.contains(word)) return false;
    for (QChar c : word)
        if (c.isDigit()) return false;
    if (!capitals) {
        bool lower = false;
        for (QChar c : word) lower = lower || c.isLower();
        if (!lower) return false;
    }
    return true;
}

bool SpellChecker::isCorrect(const QString& word) {
    // The filter runs first, so an excluded word does not cause a load. Without a dictionary every
    // word counts as correct and nothing is reported.
    if (!checks(word) || !available()) return true;
    // Hunspell takes the typographic apostrophe as the plain one only through ICONV.
    QString w = word;
    w.replace(QChar(0x2019), QLatin1Char('\''));
    return hunspell->spell(encode(w));
}

QStringList SpellChecker::suggestions(const QString& word) {
    QStringList out;
    if (!available()) return out;
    for (const std::string& s : hunspell->suggest(encode(word))) out << decode(s);
    return out;
}

void SpellChecker::check() {
    // Static, so it covers all instances: a call made while a handler or the dialog is running
    // returns at once, without raising finished.
    static bool checking = false;
    if (checking) return;
    checking = true;
    changes = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int from = 0;
    // The finder holds its own copy of the text and must be rebuilt after the edit. Replacing
    // "wrld" in "a wrld b" (start 2, length 4) with "world" sets from to 7, so the replacement
    // itself is not checked. During the replace event, start and length still describe the old
    // word.
    auto apply = [&](int choice, const QString& with) {
        text.replace(start, length, with);
        finder = QTextBoundaryFinder(QTextBoundaryFinder::Word, text);
        Q_EMIT replace(choice);
        ++changes;
        from = start + int(with.size());
    };
    while (available()) {
        const auto [s, l] = nextWord(finder, from);
        if (s < 0) break;
        // Moved on before any test, so each continue below goes to the next word instead of
        // finding this one again.
        from = s + l;
        const QString word = text.mid(s, l);
        if (!checks(word)) continue;
        start = s;
        length = l;
        offeredB = word;
        // Matched by exact spelling, including case, and applied without asking; reply is not
        // consulted here.
        if (const auto it = changeAll.constFind(word); it != changeAll.constEnd()) {
            reply = 0;
            Q_EMIT foundWord();
            offeredA = *it;
            apply(2, offeredA);
            continue;
        }
        if (isCorrect(word)) continue;
        // Reset so that an answer to an earlier word cannot carry over.
        reply = 0;
        Q_EMIT foundWord();
        if (reply != 4) continue;
        const QStringList offered = switchS == 1 ? suggestions(word) : QStringList();
        const Decision d = asker ? asker(word, offered) : askSpellDialog(word, offered);
        // Changes already made stay in text and in the count.
        if (d.answer == Answer::Cancel) break;
        if (d.answer == Answer::Ignore) continue;
        if (d.answer == Answer::IgnoreAll) {
            ignored.insert(word);
            continue;
        }
        if (d.answer == Answer::ChangeAll) changeAll.insert(word, d.replacement);
        if (d.replacement == word) continue;
        offeredA = d.replacement;
        apply(d.answer == Answer::Change ? 1 : 2, offeredA);
    }
    // Cleared before the signal, so a finished handler may start another check.
    checking = false;
    Q_EMIT finished();
}

void SpellChecker::watch(QTextEdit* editor) {
    if (editor == watchedEditor) return;
    // Dropped first, so that edits of the former editor no longer reach typed().
    disconnect(watchConnection);
    watchedEditor = editor;
    // The word is looked at once the edit has ended, so that the typed-word event may
    // change the editor.
    if (editor)
        watchConnection = connect(
            editor->document(), &QTextDocument::contentsChange, this,
            [this](int p, int removed, int added) { typed(p, removed, added); }, Qt::QueuedConnection);
}

QTextEdit* SpellChecker::watched() const { return watchedEditor; }

void SpellChecker::typed(int position, int, int added) {
    // One typed character that ends a word: the word before it is checked.
    if (switchT != 3 || added != 1 || !watchedEditor) return;
    const QString t = watchedEditor->toPlainText();
    // The call is queued and the text may have changed since, so the position is tested against
    // the current text. At 0 there is no word before it.
    if (position <= 0 || position >= t.size() || wordChar(t.at(position))) return;
    QTextBoundaryFinder f(QTextBoundaryFinder::Word, t);
    f.setPosition(position);
    if (!(f.boundaryReasons() & QTextBoundaryFinder::EndOfItem)) return;
    // A space typed after "a teh" arrives with position 5; the boundary before it is 2, so
    // typedWord carries start 2 and length 3.
    const int s = f.toPreviousBoundary();
    if (s < 0) return;
    const QString word = t.mid(s, position - s);
    if (!hasLetter(word) || isCorrect(word)) return;
    offeredB = word;
    if (switchU) QApplication::beep();
    Q_EMIT typedWord(s, position - s);
}

SpellChecker::Decision askSpellDialog(const QString& word, const QStringList& suggestions) {
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("SpellDialog"));
    dlg.setWindowTitle(QStringLiteral("Spelling"));
    auto* label = new QLabel(QStringLiteral("Not in dictionary: ") + word, &dlg);
    label->setObjectName(QStringLiteral("wordlabel"));
    // Keeps a word that looks like markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    auto* changeTo = new QLineEdit(suggestions.isEmpty() ? word : suggestions.first(), &dlg);
    changeTo->setObjectName(QStringLiteral("changeto"));
    auto* list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("suggestions"));
    list->addItems(suggestions);
    if (!suggestions.isEmpty()) list->setCurrentRow(0);
    // Connected after the list is filled, so only later selections overwrite the box.
    QObject::connect(list, &QListWidget::currentTextChanged, changeTo, &QLineEdit::setText);

    // Starts as Cancel, which is what closing the dialog without a button returns.
    SpellChecker::Decision d;
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& caption, SpellChecker::Answer a) {
        auto* b = new QPushButton(caption, &dlg);
        b->setObjectName(QLatin1String(name));
        // Otherwise a focused button would become the default and take Enter from Change.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &d, changeTo, a] {
            d.answer = a;
            d.replacement = changeTo->text();
            dlg.accept();
        });
        buttons->addWidget(b);
        return b;
    };
    button("change", QStringLiteral("&Change"), SpellChecker::Answer::Change)->setDefault(true);
    button("changeall", QStringLiteral("Change &All"), SpellChecker::Answer::ChangeAll);
    button("ignore", QStringLiteral("&Ignore"), SpellChecker::Answer::Ignore);
    button("ignoreall", QStringLiteral("I&gnore All"), SpellChecker::Answer::IgnoreAll);
    button("cancel", QStringLiteral("Cancel"), SpellChecker::Answer::Cancel);
    buttons->addStretch();
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, [&dlg, &d, changeTo] {
        d.answer = SpellChecker::Answer::Change;
        d.replacement = changeTo->text();
        dlg.accept();
    });

    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(new QLabel(QStringLiteral("Change to:"), &dlg));
    left->addWidget(changeTo);
    left->addWidget(new QLabel(QStringLiteral("Suggestions:"), &dlg));
    left->addWidget(list);
    auto* top = new QHBoxLayout(&dlg);
    top->addLayout(left, 1);
    top->addLayout(buttons);
    dlg.resize(420, 260);
    // Runs a nested event loop; the lambdas' references to d and dlg stay valid because both
    // outlive it.
    dlg.exec();
    return d;
}
