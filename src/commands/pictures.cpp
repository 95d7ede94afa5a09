// P: pictures on the host screen. "C" removes every picture, "D" the pictures of one
// path, any other sub-letter shows a picture file in a rectangle of AppWind's cells (in
// the popup frame while the popup screen is on show). Pictures stay through new host
// screens until the host removes them.
#include "commands/pictures.h"

#include "commands/commandtable.h"
#include "commands/hostcommand.h"
#include "commands/pcpath.h"
#include "commands/scanbox.h"
#include "core/apperror.h"
#include "core/emulmain.h"
#include "core/errors.h"
#include "core/prompter.h"
#include "core/text8bit.h"
#include "screen/forms.h"
#include "shell/dataform.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace {

const char* const TagProperty = "Tag";
const char* const PictureProperty = "picture";
const char* const AddedProperty = "pictureAdded";  // the order in which members took pictures
// Members that hold a picture at one time; a host that never removes its pictures has the
// oldest one out of sight (else the oldest one) make way for the next.
constexpr int MaxPictures = 64;

// Keeps a member's picture fitted to its rectangle, aspect kept, when the window resizes.
class PictureFit : public QObject {
public:
    using QObject::QObject;
    static void fit(QLabel* label) {
        const QPixmap pix = label->property(PictureProperty).value<QPixmap>();
        if (pix.isNull() || label->width() <= 0 || label->height() <= 0) {
            label->setPixmap(QPixmap());
            return;
        }
        label->setPixmap(pix.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize) fit(static_cast<QLabel*>(watched));
        return QObject::eventFilter(watched, e);
    }
};

QString tagOf(const QWidget* w) { return w->property(TagProperty).toString(); }

// Empties a member: no picture, hidden, back in AppWind.
void emptyMember(Dataform& f, QLabel* label, bool clearTag) {
    label->setProperty(PictureProperty, QVariant());
    label->setPixmap(QPixmap());
    if (clearTag) label->setProperty(TagProperty, QString());
    label->hide();
    if (label->parentWidget() != f.AppWind) label->setParent(f.AppWind);
}

// A member for a new picture: an emptied one when there is one, else a new member while
// there are fewer than MaxPictures, else the oldest picture out of sight (or the oldest
// one), emptied.
QLabel* freeMember(Dataform& f) {
    QLabel *oldest = nullptr, *oldestUnseen = nullptr;
    auto older = [](QLabel* a, QLabel* b) {
        return !b || a->property(AddedProperty).toULongLong() < b->property(AddedProperty).toULongLong();
    };
    for (int i = 1; i <= f.PICImage.ubound(); ++i) {
        auto* label = f.PICImage.get<QLabel>(i);
        if (!label) continue;
        if (label->isHidden() && label->property(PictureProperty).isNull() && tagOf(label).isEmpty()) return label;
        if (older(label, oldest)) oldest = label;
        if (!label->isVisible() && older(label, oldestUnseen)) oldestUnseen = label;
    }
    if (oldest && f.PICImage.ubound() >= MaxPictures) {
        QLabel* label = oldestUnseen ? oldestUnseen : oldest;
        emptyMember(f, label, true);
        return label;
    }
    auto* label = f.PICImage.load<QLabel>(qMax(1, f.PICImage.ubound() + 1));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->installEventFilter(new PictureFit(label));
    return label;
}

void clearPictures(Operation& op, QByteArray& worktext) {
    if (!dataformLoaded()) {  // no pictures without the window
        op.step([&] { worktext = worktext.mid(6); });
        return;
    }
    Dataform& f = dataform();
    for (int i = 1; i <= f.PICImage.ubound(); ++i)
        if (!op.step([&] {
                if (auto* label = f.PICImage.get<QLabel>(i)) emptyMember(f, label, false);
            }))
            return;
    op.step([&] { worktext = worktext.mid(6); });
}

}  // namespace

PictureRequest parsePictureRequest(const QByteArray& argument) {
    PictureRequest r;
    r.path = argument;
    const qsizetype comma = argument.indexOf(',');
    if (comma < 0) return r;
    QByteArray rest = argument.mid(comma + 1);
    r.path = argument.left(comma);
    for (int* field : {&r.left, &r.top, &r.width, &r.height}) {
        const qsizetype next = rest.indexOf(',');
        if (next < 0) break;
        *field = fieldNumber(rest.left(next));
        rest = rest.mid(next + 1);
    }
    return r;
}

void commandP(Operation& op) {
    EMULMAIN& e = emul();
    const QByteArray token = e.worktext;
    const char sub = token.size() > 4 ? token.at(4) : '\0';
    if (sub == 'C') {
        clearPictures(op, e.worktext);
        return;
    }
    QByteArray argument;
    PictureRequest request;
    if (!op.steps({
            [&] {
                argument = commandText(token);
                e.commandarg = argument;
            },
            [&] { e.worktext = token.mid(argument.size() + 6); },
            [&] {
                request = parsePictureRequest(argument);
                e.commandarg = request.path;
            },
        }))
        return;

    // From here on a failure ends the command with its own message.
    try {
        Dataform& f = loadedDataform();
        if (sub == 'D') {
            const QString tag = win1252ToString(request.path);
            for (int i = 1; i <= f.PICImage.ubound(); ++i) {
                auto* label = f.PICImage.get<QLabel>(i);
                if (label && tagOf(label) == tag) emptyMember(f, label, true);
            }
            return;
        }
        QLabel* label = freeMember(f);
        QImageReader reader(hostPcPath(request.path));
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (picture.isNull()) throw AppError(errnum::InvalidArgument, reader.errorString());
        label->setProperty(PictureProperty, QPixmap::fromImage(picture));
        label->setProperty(TagProperty, win1252ToString(request.path));
        static quint64 added = 0;
        label->setProperty(AddedProperty, ++added);
        const bool popup = e.popupscreen == e.screennumber;
        placeOnHostScreen(f, label, popup, {double(request.left), double(request.top + (popup ? e.rowoffset : 0))},
                          QSizeF(request.width, request.height));
        PictureFit::fit(label);
        label->show();
        label->raise();
    } catch (const AppError& err) {
        MsgBox(QStringLiteral("Could not open ") + win1252ToString(e.commandarg) + QLatin1Char(',') + err.description,
               vbOKOnly);
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("Could not open ") + win1252ToString(e.commandarg) + QLatin1Char(',') +
                   toAppError(std::current_exception()).description,
               vbOKOnly);
    }
}
