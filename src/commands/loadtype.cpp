// The image source chooser.
#include "commands/loadtype.h"

#include "core/emulmain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Asks in a modal dialog where a picture comes from and leaves the answer in emul().imagesource.
// Buttons, keys and the close box each store an answer and set answered, and chooseImageSource
// fills in a cancel if none of them did. The single dialog is reused between questions, so
// showEvent resets it each time. The QPointer here turns null if the dialog is deleted, and
// loadtypeForm then builds a new one.
QPointer<loadtype>& instance() {
    static QPointer<loadtype> p;
    return p;
}
// Lies outside the list's row numbers 0 and 1, which are the other possible answers.
constexpr int SourceCancelled = 3;
}  // namespace

loadtype::loadtype(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("loadtype"));
    setWindowTitle(QStringLiteral("Choose Source:"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    pal.setColor(QPalette::Text, QColor(0, 0, 128));
    setPalette(pal);

    loadtypelist = new QListWidget(this);
    loadtypelist->setObjectName(QStringLiteral("loadtypelist"));
    // The order matters: OK stores the row number as the answer, so moving an entry changes what
    // callers receive.
    loadtypelist->addItems({QStringLiteral("Acquire Image from Scanner or Capture Device"),
                            QStringLiteral("Load a File or Image from a Folder")});
    // Both entries in full, no scrolling.
    loadtypelist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    loadtypelist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * loadtypelist->frameWidth();
    // Room for exactly two rows. With rows of 16 and a frame of 1 on each side this is 32 + 2 + 2
    // = 36. A third entry would need a larger factor, since the scroll bars are off.
    loadtypelist->setFixedHeight(loadtypelist->sizeHintForRow(0) * 2 + frame + 2);
    loadtypelist->setMinimumWidth(loadtypelist->sizeHintForColumn(0) + frame + 8);
    loadtype_ok = new QPushButton(QStringLiteral("OK"), this);
    loadtype_ok->setObjectName(QStringLiteral("loadtype_ok"));
    loadtype_ok->setAutoDefault(false);
    loadtype_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    loadtype_cancel->setObjectName(QStringLiteral("loadtype_cancel"));
    // An auto-default button with the focus takes Enter as its own click. With this off, Enter on
    // Cancel reaches keyPressEvent and answers as OK.
    loadtype_cancel->setAutoDefault(false);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(loadtypelist);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(loadtype_ok);
    buttons->addWidget(loadtype_cancel);
    lay->addLayout(buttons);

    connect(loadtype_ok, &QPushButton::clicked, this, &loadtype::loadtype_ok_Click);
    connect(loadtype_cancel, &QPushButton::clicked, this, &loadtype::loadtype_cancel_Click);
    // The window sees the keys first, also those typed in the list.
    loadtypelist->installEventFilter(this);
}

void loadtype::restart() {
    // Selection and current row are separate in Qt, so both are reset. If answered stayed true,
    // the close box would leave the previous question's answer standing.
    loadtypelist->clearSelection();
    loadtypelist->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    answered = false;
}

void loadtype::showEvent(QShowEvent* e) {
    // Spontaneous show events come from the window system, for instance on restoring the window;
    // the question is still the same then, and the selection is kept.
    if (!e->spontaneous()) restart();
    QDialog::showEvent(e);
}

bool loadtype::eventFilter(QObject* watched, QEvent* e) {
    if (watched == loadtypelist && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Only the answering keys are taken from the list; the others, such as the arrows, still
        // reach it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void loadtype::loadtype_ok_Click() {
    const QList<QListWidgetItem*> picked = loadtypelist->selectedItems();
    const int row = picked.isEmpty() ? -1 : loadtypelist->row(picked.first());
    emul().imagesource = row < 0 ? SourceCancelled : row;
    // Set before accept(), so that a close event raised from there would not replace the choice
    // with a cancel.
    answered = true;
    accept();
}

void loadtype::loadtype_cancel_Click() {
    emul().imagesource = SourceCancelled;
    answered = true;
    reject();
}

// The window sees the keys first: Enter anywhere answers as OK, Escape as Cancel.
void loadtype::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        loadtype_ok_Click();
        return;
    }
    // Handled before the base class, whose own Escape handling would end the dialog without
    // storing an answer.
    if (e->key() == Qt::Key_Escape) {
        loadtype_cancel_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// A chooser dismissed with its close box starts nothing: it counts as Cancel.
void loadtype::closeEvent(QCloseEvent* e) {
    if (!answered) emul().imagesource = SourceCancelled;
    answered = true;
    QDialog::closeEvent(e);
}

loadtype* loadtypeForm() {
    if (!instance()) instance() = new loadtype();
    return instance();
}
loadtype* loadtypeFormIfLoaded() { return instance(); }

int chooseImageSource() {
    loadtype* form = loadtypeForm();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size must be settled before the frame is centred.
        form->adjustSize();
        QRect r = form->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        form->move(r.topLeft());
    }
    // exec() shows the dialog, which runs restart(), so wasAnswered() afterwards speaks of this
    // question only.
    form->exec();
    // A window that went away without any answer (closed by the program) counts as Cancel.
    if (!form->wasAnswered()) emul().imagesource = SourceCancelled;
    return emul().imagesource;
}
