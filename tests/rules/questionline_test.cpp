// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The question line's rule without a window: what a field keeps of a text put in, and what
// the command takes whole or refuses, by the same rule.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include <QString>

#include "rules/questionline.h"
#include "rules/settingsrules.h"
#include "rules/shiftjis.h"
#include "rules/usererror.h"

namespace zanomi {
namespace {

using namespace Qt::StringLiterals;

struct EntryCase
{
    const char *name;
    QString before;
    QString after;
    qsizetype cursor;
    QString line;
    qsizetype cursorAfter;
    QuestionLineFit fit;
};

void PrintTo(const EntryCase &c, std::ostream *out) { *out << c.name; }

class EnterQuestionLine : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(EnterQuestionLine, KeepsWhatFitsOfWhatWasPutIn)
{
    const EntryCase &c = GetParam();
    const QuestionLineEntry entry = enterQuestionLine(c.before, c.after, c.cursor, kQuestionLineBytes);
    EXPECT_EQ(entry.fit, c.fit);
    EXPECT_EQ(entry.line, c.line);
    if (entry.fit != QuestionLineFit::Refused)
        EXPECT_EQ(entry.cursor, c.cursorAfter);
}

const QString kX60 = QString(60, u'x');
const QString kLong = u"　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された数"_s;
const QString kLine1 = u"　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の"_s; // 64 bytes
const QString kLine72 = u"　任意の４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された"_s;

INSTANTIATE_TEST_SUITE_P(
    Entries, EnterQuestionLine,
    ::testing::Values(
        EntryCase{"fitsWhole", u"ab"_s, u"abあ"_s, 3, u"abあ"_s, 3, QuestionLineFit::Whole},
        EntryCase{"exactlyTheLimit", kX60, kX60 + u"あ"_s, 61, kX60 + u"あ"_s, 61, QuestionLineFit::Whole},
        // Tabs and line breaks become blanks, other control characters go; the cursor
        // stays after what was put in.
        EntryCase{"controlCharacters", u"次の数を"_s, u"次の\r\n一行目\r\n数を"_s, 9, u"次の 一行目 数を"_s, 7,
                  QuestionLineFit::Whole},
        EntryCase{"escapeSequence", QString(), u"AB\tCD\x1b[31m\x01"_s, 11, u"AB CD[31m"_s, 9,
                  QuestionLineFit::Whole},
        // Past the limit: the start of what was put in, whole characters only.
        EntryCase{"pasteClipped", u"(数は)"_s, u"(数は"_s + kLong + u")"_s, 3 + kLong.size(),
                  u"(数は"_s + kLong.left(28) + u")"_s, 31, QuestionLineFit::Clipped},
        EntryCase{"halfWidthIntoTheLastByte", QString(61, u'x'), QString(61, u'x') + u"aあ"_s, 63,
                  QString(61, u'x') + u"a"_s, 62, QuestionLineFit::Clipped},
        EntryCase{"surrogatePairKeptWhole", QString(59, u'x'), QString(59, u'x') + u"😀😀"_s, 63,
                  QString(59, u'x') + u"😀"_s, 61, QuestionLineFit::Clipped},
        EntryCase{"nothingFits", QString(61, u'x'), QString(61, u'x') + u"あ"_s, 62, QString(61, u'x'), 0,
                  QuestionLineFit::Refused},
        EntryCase{"controlCharactersLeftOutBeforeClipping", kX60, QString(30, u'x') + u"\x01\x02" "ab\tc"_s
                      + QString(30, u'x'), 36, QString(30, u'x') + u"ab"_s + QString(30, u'x'), 32,
                  QuestionLineFit::Clipped},
        // A line over the limit already may shrink or stay, but not grow or trade a part for
        // something as long.
        EntryCase{"overTheLimitShrinks", kLine1, kLine1.chopped(1) + u"x"_s, 32, kLine1.chopped(1) + u"x"_s, 32,
                  QuestionLineFit::Whole},
        EntryCase{"overTheLimitStays", kLine1, kLine1, 5, kLine1, 5, QuestionLineFit::Whole},
        EntryCase{"overTheLimitGrows", kLine1, kLine1 + u"x"_s, 33, kLine1, 0, QuestionLineFit::Refused},
        EntryCase{"overTheLimitTradesAsLong", kLine72, u"　ＡＢ"_s + kLine72.mid(3), 3, kLine72, 0,
                  QuestionLineFit::Refused},
        // Traded for something as long two bytes over: what fits of it.
        EntryCase{"twoBytesOverTradesAsLong", kLine1, u"　ＡＢ"_s + kLine1.mid(3), 3, u"　Ａ"_s + kLine1.mid(3), 2,
                  QuestionLineFit::Clipped}),
    [](const ::testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });

// Without a byte limit (a text the program set) the line is only made printable.
TEST(EnterQuestionLineUnlimited, KeepsAProgramTextWhole)
{
    const QuestionLineEntry entry =
        enterQuestionLine(QString(), kLong + u"\t"_s, kLong.size() + 1, std::numeric_limits<qsizetype>::max());
    EXPECT_EQ(entry.fit, QuestionLineFit::Whole);
    EXPECT_EQ(entry.line, kLong + u" "_s);
}

// The command takes a line whole, by the same rule, or refuses it naming the line.
TEST(CheckedQuestionLine, TakesALineWholeOrRefusesIt)
{
    const QString full31 = QString(31, QChar(0x3042));
    EXPECT_EQ(checkedQuestionLine(full31, 1), full31);
    EXPECT_EQ(checkedQuestionLine(QString(62, u'a'), 2), QString(62, u'a'));
    // Control characters are left out before the length is counted.
    EXPECT_EQ(checkedQuestionLine(QString(62, u'a') + u"\x07"_s, 1), QString(62, u'a'));
    EXPECT_EQ(checkedQuestionLine(u"a\tb\r\nc"_s, 1), u"a b c"_s);
    for (const auto &[line, number] : {std::pair{full31 + u"a"_s, 1}, std::pair{QString(63, u'a'), 2}}) {
        try {
            (void)checkedQuestionLine(line, number);
            ADD_FAILURE() << "took a line of " << shiftJisByteCount(line) << " bytes";
        } catch (const UserError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      u"問題文の%1行目が長すぎます（全角31文字、半角62文字まで）"_s.arg(number));
        }
    }
}

} // namespace
} // namespace zanomi
