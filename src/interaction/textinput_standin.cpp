// Minimal text input dialog until host dialogs are built: the named controls; OK and
// Cancel close it. Its answer to the host comes with the dialogs.
#include "interaction/textinput.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Cleared automatically when the dialog is destroyed, which lets textInputForm() build a fresh one
// after each close.
QPointer<TextInput>& instance() {
    static QPointer<TextInput> p;
    return p;
}
}  // namespace

TextInput::TextInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TextInput"));
    setWindowTitle(QStringLiteral("Text Input"));
    // Both accept() and reject() delete the dialog through this, so TextBox must be read before it
    // is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    TextBox = new QPlainTextEdit(this);
    TextBox->setObjectName(QStringLiteral("TextBox"));
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(TextBox);
    // Made without a parent; addLayout() below hands it to the outer layout, which then owns it.
    auto* row = new QHBoxLayout;
    row->addWidget(OkButton);
    row->addWidget(CancelButton);
    row->addWidget(HelpButton);
    lay->addLayout(row);
    resize(420, 260);
    // OK and Cancel differ only in the dialog's result code, Accepted or Rejected; neither sends
    // the text.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Creates the dialog only when none exists and create is true; otherwise it returns the present
// one or null.
TextInput* textInputForm(bool create) {
    if (!instance() && create) instance() = new TextInput();
    return instance();
}
