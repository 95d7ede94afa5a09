// The text input dialog and its answer to the host.
#include "interaction/textinput.h"

#include "core/emulmain.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "interaction/hostdialog.h"
#include "link/senddata.h"
#include "terminal/terminal.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// QPointer becomes null when the closed dialog deletes itself, so textInputForm() never returns a
// destroyed one.
QPointer<TextInput>& instance() {
    static QPointer<TextInput> p;
    return p;
}
}  // namespace

TextInput::TextInput(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TextInput"));
    setWindowTitle(QStringLiteral("Text Input"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    resize(twipsToPixels(4830), twipsToPixels(1905));

    TextBox = new QPlainTextEdit(this);
    TextBox->setObjectName(QStringLiteral("TextBox"));
    TextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Courier New"));
    mono.setPointSizeF(8.25);
    mono.setBold(true);
    TextBox->setFont(mono);
    setTwipsGeometry(TextBox, {120, 120, 3615, 1695});

    // The three buttons differ only in name, caption and top; left edge and size are shared, in
    // twips.
    auto button = [this](const char* name, const char* caption, double top) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        // A QPushButton in a dialog is auto-default otherwise, and Enter could then press it.
        b->setAutoDefault(false);
        setTwipsGeometry(b, {3840, top, 975, 375});
        return b;
    };
    HelpButton = button("HelpButton", "Help", 120);
    OkButton = button("OkButton", "Ok", 720);
    CancelButton = button("CancelButton", "Cancel", 1320);
    connect(OkButton, &QPushButton::clicked, this, [this] { okClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { unload(); });
    connect(HelpButton, &QPushButton::clicked, this, [] { FunctionKeyPressed(1); });
}

// "a", a line break and "b" become "a" SVM "b" CR; an empty text gives CR alone. The separators
// are put in after the conversion, as single bytes of the answer.
QByteArray TextInput::reply(const QString& text) {
    QByteArray out = stringToWin1252(text);
    // Pairs must be replaced before single line feeds; otherwise the CR of each pair would stay in
    // the middle of the text, where CR marks the end of an answer.
    out.replace("\r\n", QByteArray(1, SVM));
    out.replace('\n', SVM);
    return out + '\r';
}

// The text is read before unload(), which closes the dialog and leads to its deletion.
void TextInput::okClick() {
    senddata(reply(TextBox->toPlainText()));
    unload();
}

// Closing sends nothing by itself, so Cancel can use it directly and okClick() must send first.
void TextInput::unload() { close(); }

// Escape is no answer; Enter is the text box's own.
void TextInput::keyPressEvent(QKeyEvent* event) {
    if (!takeDialogKey(event)) QDialog::keyPressEvent(event);
}

// The dialog has no parent and deletes itself on close, so fetch it anew for each use. With create
// false the result may be null.
TextInput* textInputForm(bool create) {
    if (!instance() && create) instance() = new TextInput();
    return instance();
}
