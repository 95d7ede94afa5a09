// The document window and the host command T that opens it.
#include "commands/wpform.h"

#include "commands/commandtable.h"
#include "commands/hostcommand.h"
#include "commands/pcpath.h"
#include "commands/wordprocessor.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "platform/editbox/textbox.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

// The window deletes itself on close, and QPointer then turns null by itself. That is how
// wpformLoad knows to build a new one.
QPointer<wpform> instance;

// Larger files are not taken for text.
constexpr qint64 MaxTextBytes = 8 * 1024 * 1024;
constexpr int EditorOffsetTwips = 360;
// Taken off the client area's width and height. As the editor starts 360 twips in, 140 twips
// remain free at the right and at the bottom.
constexpr int SizeRuleTwips = 500;

struct InsertItem {
    const char* name;
    const char* caption;
    // One third has no Windows-1252 code, so 0 stands for it and insertCode uses the Unicode
    // character instead.
    int code;  // Windows-1252; 0 for One Third
};
constexpr InsertItem InsertItems[] = {
    {"Copyright", "&Copyright", 169},
    {"Trademark", "&Trademark", 153},
    {"Registered", "&Registered Trademark", 174},
    {"euro", "&Euro", 128},
    {"quarter", "Quarter 1/&4", 188},
    {"half", "Half 1/&2", 189},
    {"three", "Three quarters &3/4", 190},
    {"onethird", "One Third 1/3", 0},
};
constexpr QChar OneThird(0x2153);

// The text of a file, or nothing when it is not text.
struct TextFile {
    bool text = false;
    QString content;
    bool utf8 = false;
    bool bom = false;  // UTF-8 that began with a byte order mark
    bool crlf = false;
};

// Each early return leaves text false and the content empty, so a file that cannot be opened, is
// too large or holds a NUL looks the same to the caller.
TextFile readText(const QString& file) {
    TextFile t;
    QFile f(file);
    if (f.size() > MaxTextBytes || !f.open(QIODevice::ReadOnly)) return t;
    // A read asks for room for what it may get: the file's size, and one byte more to
    // see a file that has grown past the limit since.
    const QByteArray bytes = f.read(f.size() + 1);
    // The size is tested again on what was really read. UTF-16 files of Latin text hold NUL bytes
    // and so do not count as text.
    if (bytes.size() > MaxTextBytes || bytes.contains('\0')) return t;
    // Stateless: a sequence cut off at the end is an error, not a wait for more input.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decode(bytes);
    t.utf8 = !decode.hasError();
    // The decoder drops the mark; a save writes it back.
    t.bom = t.utf8 && bytes.startsWith("\xEF\xBB\xBF");
    // A lone byte E9 before a plain letter is not valid UTF-8, so such a file is read again as
    // Windows-1252, where it is an accented e. A pure ASCII file passes as UTF-8.
    if (!t.utf8) s = win1252ToString(bytes);
    // One CR LF anywhere sets this for the whole file, and save then writes every line end as CR
    // LF.
    t.crlf = s.contains(QLatin1String("\r\n"));
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.content = s;
    t.text = true;
    return t;
}

}  // namespace

wpform::wpform(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("wpform"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("wpclient"));
    setCentralWidget(client);
    wpbox = new TextEditBox(client);
    wpbox->setObjectName(QStringLiteral("wpbox"));
    wpbox->move(twipsToPixels(EditorOffsetTwips), twipsToPixels(EditorOffsetTwips));
    wpbox->onMouseDown = [this](int, int, int, int) { editorTouched(); };
    wpbox->onMouseUp = [this](int, int, int, int) { editorTouched(); };
    // The editor is placed by hand, without a layout. Watching the client area rather than the
    // window also catches a change in the menu bar's height.
    client->installEventFilter(this);

    Insert = menuBar()->addMenu(QStringLiteral("&Insert"));
    Insert->setObjectName(QStringLiteral("Insert"));
    for (const InsertItem& item : InsertItems) {
        QAction* a = Insert->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(QLatin1String(item.name));
        const int code = item.code;
        connect(a, &QAction::triggered, this, [this, code] { insertCode(code); });
    }
    resize(640, 480);
}

bool wpform::eventFilter(QObject* watched, QEvent* e) {
    if (watched == centralWidget() && e->type() == QEvent::Resize) Form_Resize();
    return QMainWindow::eventFilter(watched, e);
}

void wpform::Form_Resize() {
    runQuietly("wpform_resize", [this] {
        const QSize client = centralWidget()->size();
        const int rule = twipsToPixels(SizeRuleTwips);
        QSize box = wpbox->size();
        // Each side is tested alone and keeps its last size when the client area is too small, so
        // the editor never gets a zero or negative size.
        if (client.width() > rule) box.setWidth(client.width() - rule);
        if (client.height() > rule) box.setHeight(client.height() - rule);
        wpbox->resize(box);
    });
}

void wpform::insertCode(int code) {
    runQuietly("wpform_insert", [this, code] {
        // True also while the window itself is not shown; only a hidden editor stops the
        // insertion.
        if (!wpbox->isVisibleTo(this)) return;
        wpbox->setFocus();
        wpbox->insertPlainText(code ? QString(win1252ToChar(static_cast<unsigned char>(code))) : QString(OneThird));
    });
}

void wpform::editorTouched() {
    runQuietly("wpbox_mouse", [this] {
        // Runs at every mouse press and release in the editor, but only the first one after
        // setTopmost(true) goes further.
        if (!topmost()) return;
        setTopmost(false);
        DoEvents();
    });
}

bool wpform::topmost() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void wpform::setTopmost(bool on) {
    if (topmost() == on) return;
    const bool shown = isVisible();
    // Noted before the flag changes, because hiding the window and showing it again may otherwise
    // move it.
    const QRect place = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides the window
    setGeometry(place);
    if (shown) show();
}

void wpform::loadDocument(const QString& file) {
    const TextFile t = readText(file);
    // For a file that is not text the path stays empty, so save asks for a place instead of
    // writing over that file.
    path = t.text ? file : QString();
    utf8 = t.utf8;
    bom = t.bom;
    crlf = t.crlf;
    wpbox->setPlainText(t.content);
}

bool wpform::save() {
    QString target = path;
    if (target.isEmpty()) {
        // Nothing loaded and nothing written: nothing to keep.
        if (wpbox->toPlainText().isEmpty()) return true;
        const std::optional<QString> chosen = SaveFileBox(QStringLiteral("Save ") + windowTitle(), {},
                                                          QStringLiteral("Text files (*.txt);;All files (*)"));
        // Returning false passes through askSave as a Cancel, so the window stays open or command
        // T stops.
        if (!chosen || chosen->isEmpty()) return false;
        target = *chosen;
        // A new file is UTF-8 without a mark and with LF line ends, whatever was loaded before.
        utf8 = true;
        bom = false;
        crlf = false;
    }
    // The editor's text as it holds it: its plain text would turn non-breaking spaces into
    // blanks.
    QString text = wpbox->document()->toRawText();
    // The raw text holds U+2029 between paragraphs and U+2028 at breaks within one. Both must be
    // LF before the next step can widen them to CR LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    if (crlf) text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QSaveFile out(target);
    const QByteArray bytes = utf8 ? (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8()
                                  : stringToWin1252(text);
    // The tests run in order and stop at the first failure, so commit replaces the target only
    // after a complete write.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) < 0 ||
        !out.commit()) {
        MsgBox(QStringLiteral("Unable to save ") + target + QStringLiteral(": ") + out.errorString(), vbExclamation);
        return false;
    }
    // Set only after the commit: when writing a new document fails, the next save asks for a place
    // again.
    path = target;
    return true;
}

bool wpform::askSave() {
    const int answer = MsgBox(QStringLiteral("Save ") + windowTitle() + QStringLiteral(" ?"), vbYesNoCancel);
    if (answer == vbCancel) return false;
    if (answer == vbYes) return save();
    return true;
}

void wpform::unload() {
    // Must be set before close, which calls closeEvent before it returns.
    programClose = true;
    close();
}

void wpform::closeEvent(QCloseEvent* e) {
    if (programClose) {
        e->accept();
        return;
    }
    bool keep = false;
    runQuietly("wpform_queryunload", [&] { keep = !askSave(); });
    if (keep)
        e->ignore();
    else
        e->accept();
}

wpform& wpformLoad() {
    if (!instance) instance = new wpform;
    return *instance;
}

wpform* wpformIfLoaded() { return instance; }

// T D <path>: the document window for a file on the PC. Other sub-letters do nothing.
void commandT(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    if (token.size() < 5 || token.at(4) != 'D') return;
    if (!op.step([&] { e.commandarg = commandText(token); })) return;
    bool cancelled = false;
    // wpformLoad creates the window if there is none, so the question comes before the first
    // document too. Cancel ends the command before the file is looked up.
    if (!op.step([&] { cancelled = !wpformLoad().askSave(); }) || cancelled) return;
    QString name, file;
    if (!op.step([&] {
            const QByteArray arg = e.commandarg;
            // Without a backslash lastIndexOf gives -1 and mid(0) keeps the whole argument;
            // "C:\DOCS\A.TXT" gives "A.TXT". The name serves for the caption and the message, file
            // for the disk.
            name = win1252ToString(arg.mid(arg.lastIndexOf('\\') + 1));
            file = hostPcPath(arg);
        }))
        return;
    bool missing = false;
    // A folder of that name counts as missing too.
    if (!op.step([&] { missing = !QFileInfo(file).isFile(); })) return;
    if (missing) {
        op.step([&] { MsgBox(name + QStringLiteral(" not on file")); });
        return;
    }
    // Each step asks wpformLoad again instead of keeping a reference, as the window is deleted
    // when it closes. Going topmost comes last because it hides the window and shows it again only
    // if it was visible.
    op.steps({
        [&] { wpformLoad().loadDocument(file); },
        [&] { wpformLoad().setWindowTitle(name); },
        [&] { wpformLoad().show(); },
        [&] {
            wpformLoad().activateWindow();
            wpformLoad().wpbox->setFocus();
        },
        [&] { wpformLoad().setTopmost(true); },
    });
}
