// A file DSN read into the connection text: each keyword comes from one line.
#include "platform/odbc/odbc.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lines whose keyword would end an item early, or whose NUL would end the text, are
// passed over; their neighbours stay.
TEST(FileDsn, LineCannotAddAKeywordOfItsOwn) {
    QTemporaryDir dir;
    const QString dsn = dir.filePath(QStringLiteral("KEZ.ODBC.DSN"));
    QFile f(dsn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArrayLiteral("[ODBC]\nDRIVER=/lib/x.so\nA;PWD=evil\n{B}=1\nDATA\0BASE=/x\nDATABASE=/kez.db\n"));
    f.close();
    EXPECT_EQ(fileDsnKeywords(dsn), QStringList({QStringLiteral("DRIVER=/lib/x.so"), QStringLiteral("DATABASE=/kez.db")}));
}

}  // namespace
