// LoadMenuBars through the test host's gateway: the records of SCREEN.MENU.XML per
// operator and "Show Top Menu", the program's files when the host has none, and a
// refused host layout that leaves the bar as it was.
#include "commandbar/loadmenubars.h"
#include "core/emulmain.h"
#include "platform/commandbars/commandbars.h"
#include "platform/uniobjects/uniobjects.h"
#include "shell/dataform.h"
#include "support/shellfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

class LoadMenuBarsTest : public ShellTest {
protected:
    void TearDown() override {
        for (const QString& f : placed) QFile::remove(f);
        ShellTest::TearDown();
    }
    // Loads Dataform afresh for the operator (its record and the menu bars come from the host).
    CommandBars& loadFor(const QString& op, const QString& showTopMenu = QStringLiteral("1")) {
        unloadAllWindows();
        setting(QStringLiteral("Operator"), op);
        setting(QStringLiteral("ShowTopMenu"), showTopMenu);
        return *dataform().FKEYBAR;
    }
    // A file of the program's folder for the test.
    void placeLocal(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        placed << path;
    }
    static QString menuTitle(CommandBars& b) { return b.bar(3)->title(); }
    QStringList placed;
};

}  // namespace

TEST_F(LoadMenuBarsTest, RecordsPerOperatorAndShowTopMenu) {
    {
        SCOPED_TRACE("OP1: no menu set");
        CommandBars& b = loadFor(QStringLiteral("OP1"));
        EXPECT_EQ(menuTitle(b), QStringLiteral("Menu"));
        EXPECT_EQ(b.action(1037)->caption, QStringLiteral("Open Session"));
        EXPECT_EQ(b.findControl(std::nullopt, 1110), nullptr);
    }
    {
        SCOPED_TRACE("Show Top Menu off: the old menu whatever the set");
        CommandBars& b = loadFor(QStringLiteral("SALESOP"), QStringLiteral("0"));
        EXPECT_EQ(menuTitle(b), QStringLiteral("Classic Menu"));
        EXPECT_EQ(b.action(1037)->caption, QStringLiteral("Open a Session"));
        EXPECT_EQ(b.findControl(std::nullopt, 1037)->caption(), QStringLiteral("Open a Session"));
        EXPECT_EQ(b.findControl(std::nullopt, 1110), nullptr);
    }
    {
        SCOPED_TRACE("SALESOP: the SALES set with its host commands");
        CommandBars& b = loadFor(QStringLiteral("SALESOP"));
        EXPECT_EQ(UniDynArray(emul().operatorrecord).Field(4), QByteArray("SALES"));
        CommandBarControl* orders = b.findControl(std::nullopt, 1110);
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(orders->caption(), QStringLiteral("Orders"));
        EXPECT_EQ(orders->tooltip(), QStringLiteral("Sales orders"));
        EXPECT_EQ(orders->parameter(), QStringLiteral("P123"));
        EXPECT_EQ(orders->parentBar(), b.bar(3));
        EXPECT_EQ(b.findControl(std::nullopt, 1111)->parameter(), QStringLiteral("M12"));
        EXPECT_EQ(b.action(1111)->category, QStringLiteral("Sales"));
        // What the window's load does after the loader still holds.
        EXPECT_EQ(b.bar(2)->control(12)->caption(), QStringLiteral(" "));
    }
}

TEST_F(LoadMenuBarsTest, RefusedHostLayoutLeavesTheBuiltInLayout) {
    CommandBars& b = loadFor(QStringLiteral("BROKENOP"));
    EXPECT_EQ(UniDynArray(emul().operatorrecord).Field(4), QByteArray("BROKEN"));
    // The bars of the window's design (and its empty "Standard" bar) stay.
    ASSERT_GE(b.count(), 3);
    EXPECT_EQ(b.bar(3)->barId(), 1038);
    EXPECT_EQ(menuTitle(b), QStringLiteral("Menu"));
    EXPECT_EQ(b.bar(1)->count(), 10);
    EXPECT_EQ(b.bar(1)->control(1)->caption(), QStringLiteral("Help      "));
    EXPECT_NE(b.findControl(std::nullopt, 1094), nullptr);
}

TEST_F(LoadMenuBarsTest, ProgramFilesWhenTheHostHasNoRecords) {
    QByteArray local = builtinLayoutText();
    local.replace("title=\"Menu\"", "title=\"Local Menu\"");
    placeLocal(QStringLiteral("DEFAULTMENU.XML"), local);
    placeLocal(QStringLiteral("ACTLIST.DEFAULT"), builtinActionListText() + "\"1099\",\"Reload\",\"Reload all\",\"\"\n");
    CommandBars& b = *dataform().FKEYBAR;
    UniDynArray op(QByteArray("Nobody"));
    op.SetField(4, "NOSUCH");
    emul().operatorrecord = op.Text();
    LoadMenuBars();
    EXPECT_EQ(menuTitle(b), QStringLiteral("Local Menu"));
    EXPECT_EQ(b.findControl(std::nullopt, 1099)->caption(), QStringLiteral("Reload"));
    EXPECT_EQ(b.findControl(std::nullopt, 1099)->tooltip(), QStringLiteral("Reload all"));
}
