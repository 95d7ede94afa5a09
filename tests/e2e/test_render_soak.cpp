// A long session of host screens: the program against kezhost's GUI demo runs cycle after
// cycle of menu, customer inquiry, a customer, a Since filter (both updated in place) and
// F8, first at the window's first size and then after a resize. Keys go to the widget that
// has the focus. After every cycle: the live widgets, the control pools and every member
// counter stay within the bound the first cycles set; the status line shows the customer
// just drawn, once; each prompt sits on the row of its value and every shown text fits.
//
// QORBIN_SOAK_CYCLES sets the cycles of each half (default 120); the widget count and
// the resident memory before and after are printed. QORBIN_SOAK_SHOTS names a folder
// where the screens of the first cycles are photographed (under a real X server; with
// QORBIN_SOAK_FILL the window first fills the screen; with QORBIN_SOAK_PANES the
// dashboard's panes stay open beside the application pane).
#include "app/startup.h"
#include "core/emulmain.h"
#include "e2e/guidemohost.h"
#include "screen/forms.h"
#include "shell/dataform.h"
#include "shell/kez.h"
#include "terminal/terminal.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace {

struct Customer {
    const char* number;
    const char* name;
    const char* status;  // the status line after the customer is drawn
    int sinceJanuary, sinceFebruary;  // its invoices dated 01/01/24 or later, 02/01/24 or later
};
constexpr Customer Customers[] = {
    {"1001", "ACME HARDWARE LTD", "2 OPEN INVOICES, BALANCE 1,250.00", 2, 0},
    {"1002", "BRIGHT BAKERY", "0 OPEN INVOICES, BALANCE 0.00", 0, 0},
    {"1003", "CORNER GARAGE", "1 OPEN INVOICE, BALANCE 310.40", 1, 1},
};

long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Shown members of a pool (not parked below the screen), as widgets of type T.
template <typename T>
QList<T*> shownMembers(ControlPool& pool) {
    QList<T*> out;
    for (int i = 1; i <= pool.ubound(); ++i)
        if (auto* w = qobject_cast<T*>(pool.get(i)); w && !w->isHidden() && cellGeometry(w).top() < 30) out << w;
    return out;
}

template <typename T>
T* shownWithText(ControlPool& pool, const QString& text) {
    for (T* w : shownMembers<T>(pool))
        if (w->text().trimmed() == text) return w;
    return nullptr;
}

// What bounds the session: live widgets, pool sizes and the member counters of every slot.
struct Counts {
    int widgets = 0, pools = 0, counters = 0;
};
Counts counts(Dataform& d) {
    const EMULMAIN& e = emul();
    Counts c;
    c.widgets = int(QApplication::allWidgets().size());
    for (ControlPool* p : {&d.normaldisplay, &d.dimdisplay, &d.reversedisplay, &d.IMAGEBUTTON, &d.LINKBUTTON,
                           &d.igrid, &d.promptdisplay, &d.box, &d.PICImage})
        c.pools = std::max(c.pools, p->ubound());
    c.counters = e.maxcontrolindex;
    for (int s = 0; s < ScreenSlots; ++s)
        for (int n : {e.normalused[size_t(s)], e.dimused[size_t(s)], e.reverseused[size_t(s)], e.reversecount[size_t(s)],
                      e.displaycount[size_t(s)], e.itemcount[size_t(s)]})
            c.counters = std::max(c.counters, n);
    return c;
}

}  // namespace

class RenderSoak : public GuiDemoHostTest {
protected:
    void SetUp() override {
        // The dashboard's own panes open too when QORBIN_SOAK_PANES asks for them.
        dashboardPanes = qEnvironmentVariableIsSet("QORBIN_SOAK_PANES");
        GuiDemoHostTest::SetUp();
    }
    // Waits for the host's count-th event "demo screen <name>" (the name whole, or followed
    // by a quoted argument) and the drawing of its field.
    ::testing::AssertionResult screen(const QString& name) {
        const QString event = QStringLiteral(" demo screen ") + name;
        const int want = ++seen[name];
        const EMULMAIN& e = emul();
        auto count = [&] {
            int n = 0;
            for (const QString& line : demo.events())
                if (line.endsWith(event) || line.contains(event + QStringLiteral(" \""))) ++n;
            return n;
        };
        if (waitUntil([&] { return count() >= want; }, 15000) &&
            waitUntil([&] { return e.rendering == 0 && e.resizing == 0 && e.fieldpending == 1 && e.lastanswered != e.fieldcounter; }, 15000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no screen \"" << name.toStdString() << "\" (" << want << ")";
    }
    // Types text and Enter into whatever has the focus, which must be a host input field.
    ::testing::AssertionResult type(const QString& text) {
        QWidget* focus = QApplication::focusWidget();
        Dataform& d = dataform();
        // With the dashboard's panes open (photographs only) the find pane may hold the
        // focus; the keys then go to the field of the request.
        if (qEnvironmentVariableIsSet("QORBIN_SOAK_PANES") && focus != d.datainput && focus != d.dateinput)
            focus = d.dateinput->isEnabled() ? static_cast<QWidget*>(d.dateinput) : d.datainput;
        if (focus != d.datainput && focus != d.dateinput)
            return ::testing::AssertionFailure() << "the focus is on "
                                                 << (focus ? focus->objectName().toStdString() : std::string("nothing"));
        QTest::keyClicks(focus, text);
        QTest::keyClick(focus, Qt::Key_Return);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult key(Qt::Key k) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return ::testing::AssertionFailure() << "nothing has the focus";
        QTest::keyClick(focus, k);
        return ::testing::AssertionSuccess();
    }

    // The customer screen as drawn: the status line once, the prompts on their values' rows,
    // every shown text within its control.
    ::testing::AssertionResult drawnCustomer(const Customer& c, const QString& status) {
        Dataform& d = dataform();
        const QList<QLineEdit*> lines = shownMembers<QLineEdit>(d.reversedisplay);
        if (lines.size() != 1 || lines[0]->text().trimmed() != status) {
            QStringList got;
            for (QLineEdit* l : lines) got << l->text().trimmed();
            return ::testing::AssertionFailure() << "status lines [" << got.join(QStringLiteral(" | ")).toStdString()
                                                 << "], want " << status.toStdString();
        }
        const std::pair<const char*, QString> rows[] = {
            {"Customer No", QString::fromLatin1(c.number)}, {"Name", QString::fromLatin1(c.name)}};
        for (const auto& [prompt, value] : rows) {
            auto* p = shownWithText<QLabel>(d.dimdisplay, QLatin1String(prompt));
            auto* v = shownWithText<QLabel>(d.normaldisplay, value);
            if (!p || !v) return ::testing::AssertionFailure() << "missing " << prompt << " or " << value.toStdString();
            if (p->geometry().top() != v->geometry().top())
                return ::testing::AssertionFailure() << prompt << " at y " << p->geometry().top() << ", its value at "
                                                     << v->geometry().top();
        }
        for (const char* prompt : {"Address", "Balance", "Since"})
            if (!shownWithText<QLabel>(d.dimdisplay, QLatin1String(prompt)))
                return ::testing::AssertionFailure() << "no prompt " << prompt;
        // Every prompt has a value on its row (the address, the balance, the field's row).
        const QList<QLabel*> values = shownMembers<QLabel>(d.normaldisplay);
        for (QLabel* p : shownMembers<QLabel>(d.dimdisplay)) {
            const bool beside = std::any_of(values.begin(), values.end(), [&](QLabel* v) {
                return v->geometry().top() == p->geometry().top() && v->geometry().left() > p->geometry().left();
            });
            if (!beside && p->text() != QLatin1String("Since"))
                return ::testing::AssertionFailure() << "no value beside \"" << p->text().toStdString() << "\" at y "
                                                     << p->geometry().top();
        }
        for (ControlPool* pool : {&d.normaldisplay, &d.dimdisplay})
            for (QLabel* l : shownMembers<QLabel>(*pool))
                if (QFontMetricsF(l->font()).horizontalAdvance(l->text()) > l->contentsRect().width() + 0.5)
                    return ::testing::AssertionFailure() << "\"" << l->text().toStdString() << "\" cut to "
                                                         << l->width() << " pixels";
        return ::testing::AssertionSuccess();
    }

    // Photographs the frame as <name>.png in shotsDir (QORBIN_SOAK_SHOTS when set), once a name.
    void shot(const QString& name) {
        const QString dir = qEnvironmentVariableIsSet("QORBIN_SOAK_SHOTS") ? qEnvironmentVariable("QORBIN_SOAK_SHOTS") : shotsDir;
        if (dir.isEmpty() || shots.contains(name)) return;
        shots << name;
        QDir().mkpath(dir);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        kez().grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // One cycle: menu choice 1, a customer, a Since date, F8 to the menu.
    ::testing::AssertionResult cycle(int n, const QString& tag = {}) {
        const Customer& c = Customers[n % 3];
        shot(tag + QStringLiteral("menu"));
        if (n % 10 == 0) {
            // "2" at the menu: the host's message and the field asked for again, in place;
            // the field keeps the width the full drawing gave it.
            Dataform& d = dataform();
            const int width = d.datainput->width();
            if (auto r = type(QStringLiteral("2")); !r) return r;
            if (auto r = screen(QStringLiteral("menu message")); !r) return r;
            shot(tag + QStringLiteral("menu_message"));
            if (d.datainput->width() < width)
                return ::testing::AssertionFailure() << "the field shrank from " << width << " to "
                                                     << d.datainput->width() << " pixels";
        }
        if (auto r = type(QStringLiteral("1")); !r) return r;
        if (auto r = screen(QStringLiteral("inquiry")); !r) return r;
        shot(tag + QStringLiteral("inquiry"));
        if (auto r = type(QString::fromLatin1(c.number)); !r) return r;
        if (auto r = screen(QStringLiteral("customer ") + QLatin1String(c.number)); !r) return r;
        shot(tag + QStringLiteral("customer_") + QLatin1String(c.number));
        if (auto r = drawnCustomer(c, QString::fromLatin1(c.status)); !r) return r;
        const bool january = n % 2 == 0;
        if (auto r = type(january ? QStringLiteral("010124") : QStringLiteral("020124")); !r) return r;
        if (auto r = screen(QStringLiteral("filter")); !r) return r;
        const QString since = QString::number(january ? c.sinceJanuary : c.sinceFebruary) +
                              (january ? QStringLiteral(" OPEN SINCE 01/01/24") : QStringLiteral(" OPEN SINCE 02/01/24"));
        shot(tag + QStringLiteral("since_") + QLatin1String(c.number));
        if (auto r = drawnCustomer(c, since); !r) return r;
        if (auto r = key(Qt::Key_F8); !r) return r;
        if (auto r = screen(QStringLiteral("menu")); !r) return r;
        shot(tag + QStringLiteral("menu_after_f8"));
        Dataform& d = dataform();
        for (int g = 1; g <= d.igrid.ubound(); ++g)
            if (QWidget* grid = d.igrid.get(g); grid && grid->isVisible())
                return ::testing::AssertionFailure() << "grid " << g << " of the inquiry is still shown on the menu";
        return ::testing::AssertionSuccess();
    }

    // Logs in to the demo's menu with the window at size (its first size when empty).
    void logIn(QSize size = {}) {
        Dataform& d = dataform();
        kez().show();
        if (qEnvironmentVariableIsSet("QORBIN_SOAK_FILL")) kez().setGeometry(kez().screen()->availableGeometry());
        if (!size.isEmpty()) kez().resize(size);
        Main();
        ASSERT_NE(checkstate(emul().sessionnumber), 0);
        ASSERT_TRUE(waitUntil([] { return GetTerm().contains("ENTER ACCOUNT NAME:"); }, 15000)) << GetTerm().toStdString();
        QTest::keyClicks(d.termwind, QStringLiteral("demo"));
        QTest::keyClick(d.termwind, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([] { return GetTerm().contains("OPERATOR CODE:"); }, 15000)) << GetTerm().toStdString();
        QTest::keyClicks(d.termwind, QStringLiteral("GUEST"));
        QTest::keyClick(d.termwind, Qt::Key_Return);
        ASSERT_TRUE(screen(QStringLiteral("menu")));
    }
    // Waits for the redraw a resize arms to be done.
    ::testing::AssertionResult resized(QSize size) {
        const EMULMAIN& e = emul();
        kez().resize(size);
        if (waitUntil([&] { return e.resizing == 0 && e.rendering == 0; }, 15000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no redraw after the resize to " << size.width() << "x" << size.height();
    }

    QHash<QString, int> seen;
    QStringList shots;
    QString shotsDir;
};

TEST_F(RenderSoak, CyclesOfScreensLeaveNothingBehindBeforeAndAfterAResize) {
    const int cycles = qEnvironmentVariableIsSet("QORBIN_SOAK_CYCLES") ? qEnvironmentVariableIntValue("QORBIN_SOAK_CYCLES")
                                                                          : 120;
    Dataform& d = dataform();
    ASSERT_NO_FATAL_FAILURE(logIn());

    // Two cycles settle what a session of these screens needs; from then on nothing grows.
    for (int n = 0; n < 2; ++n) ASSERT_TRUE(cycle(n)) << "cycle " << n;
    const Counts bound = counts(d);
    const long kbBefore = residentKb();
    std::printf("soak: %d widgets, %ld kB before %d cycles at %dx%d\n", bound.widgets, kbBefore, cycles,
                kez().width(), kez().height());
    for (int n = 2; n < 2 + cycles; ++n) {
        ASSERT_TRUE(cycle(n)) << "cycle " << n;
        const Counts now = counts(d);
        ASSERT_LE(now.widgets, bound.widgets) << "cycle " << n;
        ASSERT_LE(now.pools, bound.pools) << "cycle " << n;
        ASSERT_LE(now.counters, bound.counters) << "cycle " << n;
    }
    std::printf("soak: %d widgets, %ld kB after\n", counts(d).widgets, residentKb());

    // A resize at the menu: the next customer screen and every one after it as before.
    ASSERT_TRUE(resized({1600, 960}));
    for (int n = 0; n < cycles; ++n) {
        ASSERT_TRUE(cycle(n, QStringLiteral("resized_"))) << "cycle " << n << " after the resize";
        const Counts now = counts(d);
        ASSERT_LE(now.widgets, bound.widgets) << "cycle " << n << " after the resize";
        ASSERT_LE(now.pools, bound.pools) << "cycle " << n << " after the resize";
        ASSERT_LE(now.counters, bound.counters) << "cycle " << n << " after the resize";
    }
    std::printf("soak: %d widgets, %ld kB after the resize and %d more cycles\n", counts(d).widgets, residentKb(),
                cycles);
}

// Every screen of a cycle photographed at 1024x768 and, after a resize at the menu, at
// 1920x1080 (tests/artifacts/render_soak under the build folder), with the same checks.
TEST_F(RenderSoak, ScreensPhotographedAtTwoSizes) {
    shotsDir = QStringLiteral(QORBIN_BINARY_DIR "/tests/artifacts/render_soak");
    ASSERT_NO_FATAL_FAILURE(logIn({1024, 768}));
    ASSERT_TRUE(cycle(0, QStringLiteral("1024x768_")));
    ASSERT_TRUE(resized({1920, 1080}));
    ASSERT_TRUE(cycle(0, QStringLiteral("1920x1080_")));
}
