// The small text, number, 8-bit and geometry helpers.
#include "core/apperror.h"
#include "core/text8bit.h"
#include "core/ui.h"
#include "core/vb.h"

#include <QDateTime>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

// Pins down the exact results of helpers that follow Visual Basic's rules for text and numbers,
// and of the 8-bit tables, twips, timers and date texts. Most tests run a table of inputs and
// expected values through a function, and several try the byte and the QString form on the same
// data so that both must agree. Checked conversions report bad input by throwing AppError, whose
// number is compared as well. The tests share no state and can run in any order.
TEST(Helpers, ValReadsTheLeadingNumber) {
    // Blanks, tabs and line feeds are skipped even between digits, so "1 2 3" is 123. Reading
    // stops where the number cannot go on: "1.2.3" gives 1.2 and "1e" gives 1. Both E and D start
    // an exponent. Hex that fits 16 bits is signed, so &HFFFF is -1 while &H10000 is 65536. An
    // overflowing 1e999 gives 0 instead of an error.
    const std::pair<QByteArray, double> cases[] = {
        {"12abc", 12},       {"  -3.5kg", -3.5},  {"1 2 3", 123},     {"\t7\n8", 78},   {"", 0},
        {"abc", 0},          {"-", 0},            {".5", 0.5},        {"5.", 5},        {"1.2.3", 1.2},
        {"1e3", 1000},       {"1E+2x", 100},      {"2D2", 200},       {"1e", 1},        {"+4", 4},
        {"&H1F", 31},        {"&hff", 255},       {"&HFFFF", -1},     {"&H10000", 65536}, {"&O17", 15},
        {"&X1", 0},          {"007", 7},          {"1e999", 0},       {"\xe9" "5", 0},  {"6\xe9", 6},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(Val(text), value) << text.toStdString();
        EXPECT_EQ(Val(QString::fromLatin1(text)), value) << text.toStdString();
    }
}

TEST(Helpers, IsNumericAndCDbl) {
    for (const char* yes : {"12", " 12 ", "-1.5", "+.5", "5.", "1e3", "1E-3", "2d2", "007"})
        EXPECT_TRUE(IsNumeric(QString::fromLatin1(yes))) << yes;
    // The whole text must be a number, outer blanks aside, so "12abc" is refused although Val
    // reads 12 from it.
    for (const char* no : {"", " ", "abc", "12abc", "1,000", "&H10", "inf", "nan", "1e999", ".", "-", "1e", "1 2"})
        EXPECT_FALSE(IsNumeric(QString::fromLatin1(no))) << no;
    EXPECT_EQ(CDblChecked(QStringLiteral(" 2.5 ")), 2.5);
    try {
        CDblChecked(QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 13);
    }
    try {
        // This is well formed but too large for a double, so it fails as overflow (6), not as type
        // mismatch (13) like the text above.
        CDblChecked(QStringLiteral("1e999"));
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.number, 6);
    }
}

TEST(Helpers, RoundingGoesHalfToEven) {
    // A tie goes to the even neighbour: 1.5 and 2.5 both give 2. A double still holds 1e15 + 0.5
    // exactly, so that is a true tie too.
    const std::pair<double, double> cases[] = {
        {0.5, 0},  {1.5, 2},   {2.5, 2},     {3.5, 4},    {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4, 2},  {2.6, 3},   {9.75, 10},   {-2.6, -3},  {7, 7},    {1e15 + 0.5, 1e15},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(RoundHalfEven(in), out) << in;
    // The range is checked after rounding: 2147483647.4 rounds down and fits, while 2147483647.5
    // rounds up to 2147483648 and overflows.
    EXPECT_EQ(CLngChecked(2147483647.4), 2147483647);
    EXPECT_EQ(CLngChecked(-2147483648.5), std::numeric_limits<int32_t>::min());  // to even
    EXPECT_EQ(CIntChecked(32767.4), 32767);
    for (double bad : {2147483647.5, -2147483649.0, std::nan("")}) {
        try {
            CLngChecked(bad);
            ADD_FAILURE() << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.number, 6);
        }
    }
    EXPECT_THROW(CIntChecked(32767.5), AppError);
}

TEST(Helpers, MidAndInStrCountFromOne) {
    const QByteArray s = "HELLO WORLD";
    EXPECT_EQ(Mid(s, 1, 5), QByteArray("HELLO"));
    EXPECT_EQ(Mid(s, 7), QByteArray("WORLD"));
    // Position 11 is the last character, so a longer length is cut short. A start past the end
    // gives empty text, but a start of 0 throws.
    EXPECT_EQ(Mid(s, 11, 5), QByteArray("D"));
    EXPECT_EQ(Mid(s, 12), QByteArray());
    EXPECT_EQ(Mid(s, 3, 0), QByteArray());
    EXPECT_EQ(Mid(QStringLiteral("\u00e9t\u00e9"), 2, 1), QStringLiteral("t"));
    EXPECT_THROW(Mid(s, 0), AppError);

    // The result counts from the beginning of the text, not from start: searching from 6 finds the
    // second O at 8. Zero means not found. An empty search text is found at start itself if that
    // lies within the text, so 3 gives 3 but 6 in HELLO gives 0.
    const struct {
        int start;
        QByteArray in, find;
        int at;
    } cases[] = {
        {1, "HELLO WORLD", "O", 5}, {6, "HELLO WORLD", "O", 8}, {9, "HELLO WORLD", "O", 0},
        {1, "HELLO", "", 1},         {3, "HELLO", "", 3},         {6, "HELLO", "", 0},
        {1, "", "", 0},              {1, "", "A", 0},             {1, "ABC", "abc", 0},
        {20, "HELLO", "L", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InStr(c.start, c.in, c.find), c.at) << c.start << " " << c.in.toStdString() << " " << c.find.toStdString();
        EXPECT_EQ(InStr(c.start, QString::fromLatin1(c.in), QString::fromLatin1(c.find)), c.at);
    }
    // The literal is split because the hex escape would otherwise take in the b as another digit.
    EXPECT_EQ(InStr(QByteArray("a\xfe" "b"), Chr(254)), 2);
    EXPECT_THROW(InStr(0, s, QByteArray("H")), AppError);
    EXPECT_EQ(Left(s, 2), QByteArray("HE"));
    EXPECT_EQ(Right(s, 2), QByteArray("LD"));
    EXPECT_EQ(Left(s, -1), QByteArray());
    // Only blanks are trimmed, so the tab stays and protects what stands before it.
    EXPECT_EQ(TrimBlanks(QByteArray("  a b \t ")), QByteArray("a b \t"));
    EXPECT_EQ(TrimBlanks(QStringLiteral("   ")), QString());
}

TEST(Helpers, EightBitTablesConvertBothWays) {
    // CP437: box pieces of the line-drawing table; Windows-1252: the 0x80..0x9F block.
    const std::pair<unsigned char, char16_t> cp437[] = {
        {218, 0x250C}, {192, 0x2514}, {191, 0x2510}, {217, 0x2518}, {196, 0x2500}, {179, 0x2502},
        {195, 0x251C}, {180, 0x2524}, {197, 0x253C}, {194, 0x252C}, {193, 0x2534}, {0x80, 0x00C7},
        {0xE1, 0x00DF}, {0xFF, 0x00A0}, {'A', 'A'},
    };
    for (const auto& [b, u] : cp437) {
        EXPECT_EQ(cp437ToChar(b).unicode(), u) << int(b);
        EXPECT_EQ(stringToCp437(QString(QChar(u))), QByteArray(1, char(b))) << int(b);
    }
    // Windows-1252 assigns no character to 0x81. It maps to the code of the same value, which
    // keeps the round trip below free of loss.
    const std::pair<unsigned char, char16_t> w1252[] = {
        {0x80, 0x20AC}, {0x92, 0x2019}, {0x96, 0x2013}, {0x9F, 0x0178}, {0xE9, 0x00E9}, {0xA0, 0x00A0}, {0x81, 0x0081},
    };
    for (const auto& [b, u] : w1252) {
        EXPECT_EQ(win1252ToChar(b).unicode(), u) << int(b);
        EXPECT_EQ(stringToWin1252(QString(QChar(u))), QByteArray(1, char(b))) << int(b);
    }
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    EXPECT_EQ(stringToCp437(cp437ToString(all)), all);
    EXPECT_EQ(stringToWin1252(win1252ToString(all)), all);
    // A character missing from the table becomes a question mark. The euro sign below is in
    // Windows-1252 but not in CP437.
    EXPECT_EQ(stringToWin1252(QStringLiteral("\u4e2d")), QByteArray("?"));
    EXPECT_EQ(stringToCp437(QStringLiteral("\u20ac")), QByteArray("?"));
}

TEST(Helpers, TwipsRowsAndTimers) {
    const double dpi = screenDpi();
    EXPECT_EQ(twipsToPixels(1440), int(std::lround(dpi)));
    // The dpi is rounded to whole pixels first, so the way back may be off by up to one pixel,
    // which is 15 twips at 96 dpi.
    EXPECT_NEAR(pixelsToTwips(int(std::lround(dpi))), 1440, 1440 / dpi);
    EXPECT_EQ(rowsToTwips(26), 6240);

    QTimer t;
    t.setInterval(500);
    t.start();
    // Zero must stop the timer, since a QTimer running at interval 0 fires on every pass of the
    // event loop.
    setTimerInterval(&t, 0);
    EXPECT_FALSE(t.isActive());
    setTimerEnabled(&t, true);
    EXPECT_FALSE(t.isActive());  // an interval of 0 stays stopped
    setTimerInterval(&t, 30000.4);
    setTimerEnabled(&t, true);
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(t.interval(), 30000);
}

TEST(Helpers, DateAndTimeTexts) {
    // Hour 0 is written as 12 AM. The day has no leading zero, while minutes and seconds keep two
    // digits.
    const QDateTime t(QDate(2024, 11, 5), QTime(0, 7, 9));
    EXPECT_EQ(DateText(t), QStringLiteral("11/5/2024"));
    EXPECT_EQ(TimeText(t), QStringLiteral("12:07:09 AM"));
    EXPECT_EQ(TimeText(QDateTime(QDate(2024, 1, 1), QTime(23, 0, 0))), QStringLiteral("11:00:00 PM"));
}
