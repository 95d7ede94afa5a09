// The version check against a folder and against a web server on loopback.
#include "app/versioncheck.h"
#include "core/emulmain.h"
#include "platform/desktop/desktopshell.h"
#include "shell/kez.h"
#include "support/shellfixture.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Answers every GET with one fixed reply.
class OneReplyServer : public QObject {
public:
    // Listens on a port picked by the system, so tests do not collide on a fixed one. Replies are
    // sent from Qt signals and therefore need a running event loop while the client waits.
    OneReplyServer(int code, QByteArray reply) : status(code), body(std::move(reply)) {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request can arrive in pieces. It is collected until the blank line that
                    // ends the headers, and only then answered.
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n")) return;
                    const QByteArray reason = this->status == 200 ? "OK" : "Not Found";
                    s->write("HTTP/1.1 " + QByteArray::number(this->status) + ' ' + reason +
                             "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(this->body.size()) + "\r\n\r\n" + this->body);
                    // Qt sends the data still waiting to be written before it closes the
                    // connection.
                    s->disconnectFromHost();
                });
                // Deletion is left to the event loop because the socket is still emitting its own
                // signal here.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/kez/").arg(server.serverPort()); }
    QByteArray request;

private:
    QTcpServer server;
    int status;
    QByteArray body;
};

}  // namespace

// Replaces the two effects a test cannot allow, opening a location and ending the program, with a
// list and a counter. Each test sets upgradepath, queues the prompts it expects with their
// answers, then runs the check and looks at what was recorded.
class VersionCheck : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        desktopshell::setOpener([this](const QUrl& u) {
            opened << u;
            // The URL is recorded even when openResult is false, so opened counts attempts, not
            // successes.
            return openResult;
        });
        versionCheckHooks().endProgram = [this] { ++ended; };
        versionCheckHooks().timeoutMs = 5000;
    }
    // Opening for writing empties the file, so each call replaces the previous version.ini. The
    // file is closed on return, before the check reads it. The result ends in a slash, ready for
    // use as upgradepath.
    QString folderWith(const QByteArray& content) {
        QFile f(QDir(tmp->path()).filePath(QStringLiteral("version.ini")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return tmp->path() + u'/';
    }
    QList<QUrl> opened;
    bool openResult = true;
    int ended = 0;
};

TEST_F(VersionCheck, FolderFirstItemMatchesOwnVersion) {
    const QByteArray own = ownVersionText().toLatin1();
    // The first item may end at a line break or a comma, or stand in quotes after leading blanks;
    // all three forms must equal the program's own version.
    for (const QByteArray& content : QList<QByteArray>{own + "\r\nnext line\r\n", own + ",a note\r\n",
                                                       "  \"" + own + "\" , x"}) {
        SCOPED_TRACE(content.constData());
        emul().upgradepath = folderWith(content);
        Compareversion(0);  // start-up: silent when equal
        prompts.expectMsg(QStringLiteral("You are running the latest version :") + ownVersionText(), vbOK);
        Compareversion(1);
        EXPECT_TRUE(prompts.allAnswered());
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(VersionCheck, AnotherVersionOpensTheFolderOnYesAndEndsOnlyAfterThat) {
    emul().upgradepath = folderWith("<9.9.9>\r\n");
    const QString question = QStringLiteral("Your Version is ") + ownVersionText() +
                             QStringLiteral(", Version <9.9.9> is available, Upgrade Now ?  ");
    prompts.expectMsg(question, vbNo);
    Compareversion(0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(ended, 0);

    prompts.expectMsg(question, vbYes);
    Compareversion(0);
    ASSERT_EQ(opened.size(), 1);
    // What is opened is the folder itself, not version.ini.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(emul().upgradepath));
    EXPECT_EQ(ended, 1);

    // When the location cannot be opened, it is reported and the program goes on.
    openResult = false;
    // Two prompts come in turn: the offer, then the error report. The count stays at 1 from the
    // earlier yes, which shows that a failed opening does not end the program.
    prompts.expectMsg(question, vbYes).expectMsg(QStringLiteral("in Compareversion"), vbIgnore);
    Compareversion(1);
    EXPECT_EQ(ended, 1);
}

TEST_F(VersionCheck, VersionWithoutBracketsDiffers) {
    emul().upgradepath = folderWith(QByteArray("3.4.5\n"));
    // Only a fragment of the question is given here. The version appears just as the file has it,
    // with no brackets added.
    prompts.expectMsg(QStringLiteral(", Version 3.4.5 is available"), vbNo);
    Compareversion(1);
}

TEST_F(VersionCheck, UnreadableVersionIsReportedAndNothingIsOffered) {
    emul().upgradepath = tmp->path() + QStringLiteral("/missing/");
    prompts.expectMsg(QStringLiteral("ERROR 76 Path not found in Compareversion"), vbIgnore);
    Compareversion(1);
    // The folder exists but has no version.ini yet, which gives error 53 instead of 76. This step
    // must come before folderWith() creates the file; a file with only blanks then gives error 62.
    emul().upgradepath = tmp->path() + u'/';
    prompts.expectMsg(QStringLiteral("ERROR 53 File not found in Compareversion"), vbIgnore);
    Compareversion(1);
    emul().upgradepath = folderWith("   \r\n");
    prompts.expectMsg(QStringLiteral("ERROR 62"), vbIgnore);
    Compareversion(1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(VersionCheck, WebLocationTrimsTheReplyAndOffersTheWebPage) {
    // The line break after the version must be trimmed from the reply, or an equal version would
    // count as different.
    OneReplyServer same(200, ownVersionText().toLatin1() + "\r\n");
    emul().upgradepath = same.base();
    prompts.expectMsg(QStringLiteral("You are running the latest version :") + ownVersionText(), vbOK);
    Compareversion(1);
    EXPECT_TRUE(same.request.startsWith("GET /kez/version.ini "));

    OneReplyServer newer(200, "<7.0.0>\n");
    emul().upgradepath = newer.base();
    prompts.expectMsg(QStringLiteral(", Version <7.0.0> is available, Upgrade Now ?  "), vbYes);
    Compareversion(0);
    ASSERT_EQ(opened.size(), 1);
    // The offer opens the base address, although the version was read from version.ini below it.
    EXPECT_EQ(opened[0], QUrl(newer.base()));
    EXPECT_EQ(ended, 1);
}

TEST_F(VersionCheck, WebErrorIsReportedWithoutOffer) {
    // The body of an error reply must not be taken for a version, which would lead to an upgrade
    // offer.
    OneReplyServer missing(404, "no such file");
    emul().upgradepath = missing.base();
    prompts.expectMsg(QStringLiteral("in Compareversion"), vbIgnore);
    Compareversion(1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(VersionCheck, LocationKindsAndTheEmptyLocation) {
    EXPECT_TRUE(isWebLocation(QStringLiteral("http://host/kez/")));
    EXPECT_TRUE(isWebLocation(QStringLiteral("HTTPS://host/kez/")));
    // The scheme counts only at the start, in either case; "http:" further along a path is still a
    // folder.
    EXPECT_FALSE(isWebLocation(QStringLiteral("/srv/kez/http:/")));
    EXPECT_EQ(firstVersionItem("  <1.2.3>,x"), QByteArray("<1.2.3>"));
    // Inside quotes a comma belongs to the item, and the quotes themselves are dropped.
    EXPECT_EQ(firstVersionItem("\"<1.2.3>, quoted\",x"), QByteArray("<1.2.3>, quoted"));
    emul().upgradepath.clear();
    prompts.expectMsg(QStringLiteral("No path to upgrade directory"), vbOK);
    CheckVersionAgainstUpgradePath(1);
    EXPECT_TRUE(opened.isEmpty());
}
