// Base64 of 8-bit text and bytes, and its failures.
#include "core/base64.h"
#include "core/errors.h"
#include "support/fixtures.h"

// Checks the encoder and the decoder against fixed pairs in both directions, then gives the
// decoder spaced, oddly padded and malformed text. A malformed text arrives as an AppError whose
// number depends on which check it fails first. One case runs the decoder inside an Operation,
// where the same failure becomes a message under another name.
class Base64 : public QorbinTest {};

TEST_F(Base64, EncodesTheStandardResults) {
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {"\xff\xfe\xfd", "//79"},
        {"s3cr\xe9t", "czNjcul0"},
    };
    for (const auto& [text, b64] : cases) {
        // Text lengths of 3, 2 and 1 bytes past the last full group give no, one and two "=". The
        // bytes ff fe fd split into the six-bit values 63, 63, 59, 61, hence "//79".
        EXPECT_EQ(Base64Encode(text), b64) << text.toStdString();
        EXPECT_EQ(Base64Decode(b64), text) << b64.toStdString();
    }
    // A character above 127 is one byte each way.
    EXPECT_EQ(Base64Decode(Base64Encode("\xe9")), QByteArray("\xe9"));
    EXPECT_EQ(Base64Encode("\xe9").size(), 4);
}

TEST_F(Base64, DecodeSkipsBlanksTabsAndCrLfPairsAnywhere) {
    for (const QByteArray& s : {QByteArray("Y WJj"), QByteArray("YW\tJj"), QByteArray("YWJ\r\nj"),
                                QByteArray(" \tY\r\nW J\tj\r\n ")})
        EXPECT_EQ(Base64Decode(s), QByteArray("abc")) << s.toStdString();
    // Each "=" lowers the count of bytes wherever it stands in its group.
    EXPECT_EQ(Base64Decode("YQ=="), QByteArray("a"));
    EXPECT_EQ(Base64Decode("Y=Q=").size(), 1);
    // A padded group does not end the input: 2 bytes and then 1 more.
    EXPECT_EQ(Base64Decode("YWI=YQ=="), QByteArray("ab") + "a");
}

TEST_F(Base64, FailuresCarryTheirNumbersAndDescriptions) {
    // Length is checked before characters: a lone CR gives number 1 in a text of five and 2 in a
    // text of four. Four "=" would leave 3 - 4 = -1 bytes, which is number 5.
    const struct {
        QByteArray input;
        int number;
        QString description;
    } cases[] = {
        {"YWJ", 1, QStringLiteral("Bad Base64 string.")},
        {"YWJjY", 1, QStringLiteral("Bad Base64 string.")},
        {"YW\rJj", 1, QStringLiteral("Bad Base64 string.")},  // lone CR stays: length 5
        {"YW\nJ", 2, QStringLiteral("Bad character In Base64 string.")},
        {"YW\rJ", 2, QStringLiteral("Bad character In Base64 string.")},
        {"YW*j", 2, QStringLiteral("Bad character In Base64 string.")},
        {"YW-_", 2, QStringLiteral("Bad character In Base64 string.")},  // URL-safe alphabet is not read
        {"YWJ\xe9", 2, QStringLiteral("Bad character In Base64 string.")},
        {"====", 5, QStringLiteral("Invalid procedure call or argument")},
        {"YWJj====", 5, QStringLiteral("Invalid procedure call or argument")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        try {
            Base64Decode(c.input);
            ADD_FAILURE() << "no failure";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number, c.number);
            EXPECT_EQ(e.description, c.description);
            EXPECT_EQ(e.source, QStringLiteral("Base64Decode"));
        }
    }
}

TEST_F(Base64, FailureIsReportedUnderTheCallersName) {
    prompts.expectMsg(QStringLiteral("ERROR 1 Bad Base64 string. in Main"), vbIgnore);
    QByteArray password = "unchanged";
    Operation op(QStringLiteral("Main"));
    // The step returns true because the message is answered with Ignore. The throw comes before
    // the assignment, so the variable keeps its old text.
    EXPECT_TRUE(op.step([&] { password = Base64Decode("YWJ"); }));
    EXPECT_EQ(password, QByteArray("unchanged"));
    EXPECT_EQ(prompts.shown().back().text, QStringLiteral("ERROR 1 Bad Base64 string. in Main"));
}

TEST_F(Base64, BytesAndAscOrZero) {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) bytes.append(char(i));
    const QByteArray b64 = BytesToBase64(bytes);
    EXPECT_FALSE(b64.contains('\n'));
    EXPECT_EQ(Base64Decode(b64), bytes);
    EXPECT_EQ(BytesToBase64(QByteArray()), QByteArray());
    EXPECT_EQ(AscOrZero(""), 0);
    EXPECT_EQ(AscOrZero("A"), 65);
    // Only the first byte counts, and it is read unsigned: 254, not -2.
    EXPECT_EQ(AscOrZero("\xfe" "x"), 254);
}
