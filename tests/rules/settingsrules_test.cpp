// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "generator/generator.h"
#include "rules/linetext.h"
#include "rules/numberconversion.h"
#include "rules/settingsrules.h"
#include "rules/shiftjis.h"
#include "rules/usererror.h"

namespace zanomi {
namespace {

using namespace Qt::Literals::StringLiterals;

// Runs a call that must be refused and returns the message the teacher would read.
std::string refusalMessage(const std::function<void()> &call)
{
    // Catching the shared base std::runtime_error by reference lets one helper serve both
    // UserError and ConversionError. The type itself is therefore not checked here, and tests that
    // care about it use EXPECT_THROW as well. An exception outside that base passes through and
    // fails the running test.
    try {
        call();
    } catch (const std::runtime_error &error) {
        // The text is copied into the returned std::string while the exception is still alive, so
        // nothing points into it afterwards.
        return error.what();
    }
    // Reached only when the call returned normally. ADD_FAILURE does not stop the test, so the
    // empty string goes back to the caller, whose comparison with a real message then fails too.
    ADD_FAILURE() << "the call was not refused";
    return {};
}

// ---------------------------------------------------------------------------------------------
// Question text

struct Line1Case
{
    // Item index of the operation: 0 gives the sum (和), 1 the product (積).
    int operation;
    // Item index of the polygon, 0 to 3 for three to six corners, so the corner count is the index
    // plus 3.
    int polygonKind;
    // Item index of the kind of numbers: 0 consecutive, 1 arbitrary, 2 totalling zero.
    int numberKind;
    // A null-terminated UTF-16 literal; QString::fromUtf16 is called without a length and reads up
    // to that null.
    const char16_t *text;
    // Length in Shift_JIS, where a full-width character takes two bytes: the first row has 32 of
    // them, counting the leading full-width blank, which makes 64.
    int bytes;
};

// The 24 lines exactly as the worksheet prints them.
const Line1Case kLine1Cases[] = {
    {0, 0, 0, u"　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の", 64},
    {0, 0, 1, u"　任意の３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指", 64},
    {0, 0, 2, u"　任意の３つの数を使って、頂点の和がそれぞれの辺の間の指定された", 64},
    {0, 1, 0, u"　連続した４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の", 64},
    {0, 1, 1, u"　任意の４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指", 64},
    {0, 1, 2, u"　任意の４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された", 72},
    {0, 2, 0, u"　連続した５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の", 64},
    {0, 2, 1, u"　任意の５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指", 64},
    {0, 2, 2, u"　任意の５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された", 72},
    {0, 3, 0, u"　連続した６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の", 64},
    {0, 3, 1, u"　任意の６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指", 64},
    {0, 3, 2, u"　任意の６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された", 72},
    {1, 0, 0, u"　連続した３つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の", 64},
    {1, 0, 1, u"　任意の３つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指", 64},
    {1, 0, 2, u"　任意の３つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された", 72},
    {1, 1, 0, u"　連続した４つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の", 64},
    {1, 1, 1, u"　任意の４つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指", 64},
    {1, 1, 2, u"　任意の４つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された", 72},
    {1, 2, 0, u"　連続した５つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の", 64},
    {1, 2, 1, u"　任意の５つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指", 64},
    {1, 2, 2, u"　任意の５つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された", 72},
    {1, 3, 0, u"　連続した６つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の", 64},
    {1, 3, 1, u"　任意の６つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指", 64},
    {1, 3, 2, u"　任意の６つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された", 72},
};

// The choices of a case, turned from item indexes as the window turns them.
QString line1Of(const Line1Case &c)
{
    // A mistyped index in the table makes choiceAt throw and the test fail, so it can't quietly
    // pick another sentence.
    return questionLine1(choiceAt<Operation>(c.operation), choiceAt<PolygonKind>(c.polygonKind),
                         choiceAt<NumberKind>(c.numberKind));
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Line1Case. Without it a failing case would be shown as raw bytes.
void PrintTo(const Line1Case &c, std::ostream *out)
{
    *out << "operation " << c.operation << ", polygon kind " << c.polygonKind << ", number kind "
         << c.numberKind;
}

// Has no state of its own; it only carries the table row, so both tests below run once for each of
// the 24 rows.
class QuestionLine1Test : public ::testing::TestWithParam<Line1Case>
{
};

TEST_P(QuestionLine1Test, isThePrintedLineWithItsShiftJisLength)
{
    const Line1Case &c = GetParam();
    const QString line = line1Of(c);
    EXPECT_EQ(line, QString::fromUtf16(c.text));
    // Counts the bytes of the composed line rather than of the table text, so the length is
    // checked on what the rule really returns.
    EXPECT_EQ(shiftJisByteCount(line), c.bytes);
}

// Line 1 and the prefix of line 2 must read as one sentence whatever the break: the count is
// the polygon's corners, the verb follows the operation, and only the addition-triangle line
// for numbers totalling zero leaves out "１回ずつ".
TEST_P(QuestionLine1Test, continuesIntoLine2AsOneSentence)
{
    const Line1Case &c = GetParam();
    // The full-width digits follow one another in Unicode, so adding the corner count to '０' gives
    // the digit: polygon kind 2 has 5 corners and gives '５'. This holds only for counts below ten.
    const QString digit = QString(QChar(u'０' + vertexCountOf(choiceAt<PolygonKind>(c.polygonKind))));
    // True for a single row of the table, {0, 0, 2}. The same numbers with multiplication, {1, 0,
    // 2}, keep the phrase, so all three conditions are needed.
    const bool withoutOnceEach = c.operation == 0 && c.polygonKind == 0 && c.numberKind == 2;
    const QString sentence = u"　"_s + (c.numberKind == 0 ? u"連続した"_s : u"任意の"_s) + digit
        + u"つの数を"_s + (withoutOnceEach ? u""_s : u"１回ずつ"_s) + u"使って、頂点の"_s
        + (c.operation == 0 ? u"和"_s : u"積"_s) + u"がそれぞれの辺の間の指定された"_s
        + u"数になるように入れなさい。("_s + (c.numberKind == 2 ? u"正の数は"_s : u"数は"_s);

    EXPECT_EQ(line1Of(c) + questionLine2Prefix(choiceAt<NumberKind>(c.numberKind)), sentence);
}

INSTANTIATE_TEST_SUITE_P(AllSettings, QuestionLine1Test, ::testing::ValuesIn(kLine1Cases),
                         [](const ::testing::TestParamInfo<Line1Case> &info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and needs them unique. The three indexes together are unique,
                             // as in operation1_polygon0_numbers2.
                             const Line1Case &c = info.param;
                             return "operation" + std::to_string(c.operation) + "_polygon"
                                 + std::to_string(c.polygonKind) + "_numbers"
                                 + std::to_string(c.numberKind);
                         });

TEST(QuestionLine2Test, prefixesHaveTheirShiftJisLengths)
{
    // The rows stand in the order of the NumberKind values, since the loop uses the number both as
    // row and as kind. The opening bracket is half-width and counts one byte: the first prefix has
    // 20 full-width characters and the bracket, 20 * 2 + 1 = 41.
    const struct
    {
        const char16_t *prefix;
        int bytes;
    } prefixes[] = {
        {u"指定された数になるように入れなさい。(数は", 41},
        {u"定された数になるように入れなさい。(数は", 39},
        {u"数になるように入れなさい。(正の数は", 35},
    };
    // The bound has to match the number of rows above; a new kind of numbers needs a row here as
    // well as a higher bound.
    for (int numberKind = 0; numberKind < 3; ++numberKind) {
        SCOPED_TRACE(numberKind);
        EXPECT_EQ(questionLine2Prefix(NumberKind(numberKind)), QString::fromUtf16(prefixes[numberKind].prefix));
        EXPECT_EQ(shiftJisByteCount(questionLine2Prefix(NumberKind(numberKind))), prefixes[numberKind].bytes);
    }
}

TEST(QuestionLine2Test, showsTheRangeTextsAsTyped)
{
    // The prefix is followed by the minimum, a full-width wave mark, the maximum and the closing
    // words.
    EXPECT_EQ(questionLine2(NumberKind::Consecutive, u"5"_s, u"20"_s),
              u"指定された数になるように入れなさい。(数は5～20のどれか)"_s);
    EXPECT_EQ(questionLine2(NumberKind::Arbitrary, u"-5"_s, u"3"_s),
              u"定された数になるように入れなさい。(数は-5～3のどれか)"_s);
    // Leading zeros and the blank before 14 come through, which shows that the texts are inserted
    // as they are and not printed again from parsed numbers.
    EXPECT_EQ(questionLine2(NumberKind::TotalZero, u"007"_s, u" 14"_s),
              u"数になるように入れなさい。(正の数は007～ 14のどれか)"_s);
    // A tab may stand before a number like a blank; on paper it is one.
    EXPECT_EQ(questionLine2(NumberKind::Consecutive, u" +5"_s, u"\t20"_s),
              u"指定された数になるように入れなさい。(数は +5～ 20のどれか)"_s);
}

// ---------------------------------------------------------------------------------------------
// Control characters in a printed line

TEST(LineTextTest, TabsAndLineBreaksBecomeBlanksOtherControlsGo)
{
    // Some literals are split after a hex escape because such an escape takes in all hex digits
    // that follow: "\x07a" would be one character, while "\x07" "a" is BEL and then the letter.
    // Keep the split when editing these rows.
    const struct
    {
        // Printed when the row fails, since the texts themselves hold characters that don't show.
        const char *what;
        QString text;
        QString line;
    } cases[] = {
        {"a paste from a terminal", u"AB\tCD\x1b[31m…\x01"_s, u"AB CD[31m…"_s},
        {"line breaks of every system, CR LF as one", u"一\n二\r\n三\r四\u0085五\u2028六\u2029七"_s,
         u"一 二 三 四 五 六 七"_s},
        {"two tabs are two blanks", u"a\t\tb\v\fc"_s, u"a  b  c"_s},
        {"other controls, C1 and DEL included", u"\x07" "a\x7f" "b\u009b" "c\x1f"_s, u"abc"_s},
        {"printable text stays as it is", u"　次の数を入れなさい。(1～12) ｱ 😀 \u00ad"_s,
         u"　次の数を入れなさい。(1～12) ｱ 😀 \u00ad"_s},
        {"nothing but controls", u"\x01\x02"_s, QString()},
    };
    // EXPECT_EQ lets the loop go on after a failure, so one run reports all the rows that are
    // wrong.
    for (const auto &c : cases)
        EXPECT_EQ(lineText(c.text), c.line) << c.what;
}

// A printer's state message, from elsewhere: a terminal's control sequence goes whole.
TEST(LineTextTest, ControlSequencesOfAMessageGoWhole)
{
    // Here ESC [31m disappears completely, whereas lineText drops only the ESC and leaves [31m.
    // The C1 characters U+009B, U+009D and U+009C act as the one-character forms of ESC [, ESC ]
    // and ESC \. A string sequence without its terminator loses only its introducer, so the rest
    // of the message stays readable: ESC ]0;B leaves 0;B. An unfinished CSI at the end is dropped
    // with its parameters.
    const struct
    {
        const char *what;
        QString text;
        QString line;
    } cases[] = {
        {"a colour", u"\x1b[31mOut of paper\x1b[0m"_s, u"Out of paper"_s},
        {"a colour with parameters, a clear screen", u"A\x1b[1;37;41mB\x1b[2JC"_s, u"ABC"_s},
        {"a private mode", u"A\x1b[?25lB"_s, u"AB"_s},
        {"a title ended by BEL", u"A\x1b]0;title\x07" "B"_s, u"AB"_s},
        {"a link ended by ESC \\", u"A\x1b]8;;http://x/\x1b\\B"_s, u"AB"_s},
        {"a device control string ended by ST", u"A\x1bPq#0\u009cB"_s, u"AB"_s},
        {"a string without its end: only the introducer goes", u"A\x1b]0;B"_s, u"A0;B"_s},
        {"C1 CSI", u"A\u009b31mB"_s, u"AB"_s},
        {"C1 OSC", u"A\u009d0;t\u009cB"_s, u"AB"_s},
        {"lone C1 controls, next line a blank", u"A\u0085B\u0090C\u0084"_s, u"A BC"_s},
        {"a two-character escape", u"A\x1b" "7B\x1b(BC"_s, u"ABC"_s},
        {"an escape at the end", u"AB\x1b"_s, u"AB"_s},
        {"an unfinished CSI", u"AB\x1b[31"_s, u"AB"_s},
        {"tabs and line breaks as blanks", u"A\tB\r\nC"_s, u"A B C"_s},
        {"Japanese stays", u"用紙切れ\x1b[31m（トレイ 2）"_s, u"用紙切れ（トレイ 2）"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageLineText(c.text), c.line) << c.what;
}

// The window starts with its design texts and runs no rule at start-up, so they must be what
// the rules compose for the initial settings (addition, triangle, consecutive, 1 to 12), and
// the rules must leave the initial range as it stands.
TEST(QuestionTextTest, InitialSettingsComposeTheDesignTexts)
{
    const WorksheetSettings &initial = kInitialSettings;
    // These two checks pin the stored texts to literals, and the later ones pin the rules to the
    // stored texts. If the wording changes, both the constant and the rules have to change.
    EXPECT_EQ(toQString(initial.line1), u"　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の"_s);
    EXPECT_EQ(toQString(initial.line2), u"指定された数になるように入れなさい。(数は1～12のどれか)"_s);

    const RangeTexts range{toQString(initial.minText), toQString(initial.maxText)};
    const SettledQuestion settled = settleQuestion(initial.choices.operation, initial.choices.polygonKind, initial.choices.numberKind, range);
    // The range 1 to 12 needs no repair: a triangle asks for a maximum of at least 1 + 3 + 4 = 8.
    EXPECT_EQ(settled.range, range);
    EXPECT_EQ(settled.line1, toQString(initial.line1));
    EXPECT_EQ(settled.line2, toQString(initial.line2));
    // The initial placement must also be one that its kind of numbers permits, or the first rule
    // to run would change it.
    EXPECT_EQ(allowedPlacement(initial.choices.numberKind, initial.choices.placement), initial.choices.placement);
}

// The indexes tried lie just outside a list, either -1 or the number of its items: 2 for
// operations, 4 for polygons, 3 for kinds of numbers. The message names the list and repeats the
// index as it was given.
TEST(QuestionTextTest, RefusesIndexesOutsideTheLists)
{
    // Where the window turns an item index into a choice.
    EXPECT_EQ(refusalMessage([] { (void)choiceAt<Operation>(2); }), "「演算の種類」の項目番号 2 は範囲外です");
    EXPECT_EQ(refusalMessage([] { (void)choiceAt<Operation>(-1); }), "「演算の種類」の項目番号 -1 は範囲外です");
    EXPECT_EQ(refusalMessage([] { (void)choiceAt<PolygonKind>(4); }), "「多角形の種類」の項目番号 4 は範囲外です");
    EXPECT_EQ(refusalMessage([] { (void)choiceAt<NumberKind>(3); }), "「数の種類」の項目番号 3 は範囲外です");
    EXPECT_EQ(refusalMessage([] { (void)choiceAt<Hint>(2); }), "「ヒントの有無」の項目番号 2 は範囲外です");
    EXPECT_EQ(refusalMessage([] { (void)choiceAt<DateLine>(-1); }), "「月日の有無」の項目番号 -1 は範囲外です");
    // refusalMessage accepts any std::runtime_error, so the exact kind of error is checked
    // separately.
    EXPECT_THROW((void)choiceAt<NumberKind>(3), UserError);

    // A value past the boundary that is no item is refused all the same, never read past a table.
    EXPECT_EQ(refusalMessage([] { (void)questionLine1(Operation(2), PolygonKind::Triangle, NumberKind::Consecutive); }),
              "「演算の種類」の項目番号 2 は範囲外です");
    EXPECT_EQ(refusalMessage([] { (void)questionLine1(Operation::Addition, PolygonKind(4), NumberKind::Consecutive); }),
              "「多角形の種類」の項目番号 4 は範囲外です");
    EXPECT_EQ(refusalMessage([] { (void)questionLine2Prefix(NumberKind(-1)); }),
              "「数の種類」の項目番号 -1 は範囲外です");
    EXPECT_EQ(refusalMessage([] { (void)questionLine2(NumberKind(3), u"1"_s, u"12"_s); }),
              "「数の種類」の項目番号 3 は範囲外です");
    // The range is valid, so only the polygon can be the cause. The message names the polygon
    // list, not the corner count that repairRange reports for a bad count.
    EXPECT_EQ(refusalMessage([] {
                  (void)settleQuestion(Operation::Addition, PolygonKind(4), NumberKind::Consecutive, {u"1"_s, u"12"_s});
              }),
              "「多角形の種類」の項目番号 4 は範囲外です");
}

// ---------------------------------------------------------------------------------------------
// Range repair

struct RepairCase
{
    // Serves both as the printed value and as the end of the test's name, so it must be unique and
    // made of letters, digits or underscores.
    const char *name;
    // Sets the width needed: the maximum must be at least the minimum plus this count plus 4.
    int vertexCount;
    RangeTexts typed;
    // What both fields must hold afterwards, compared as text, so "007" and "7" count as
    // different.
    RangeTexts repaired;
};

void PrintTo(const RepairCase &c, std::ostream *out)
{
    *out << c.name;
}

class RepairRangeTest : public ::testing::TestWithParam<RepairCase>
{
};

TEST_P(RepairRangeTest, OrdersAndWidensTheRange)
{
    const RepairCase &c = GetParam();
    const RangeTexts result = repairRange(c.typed, c.vertexCount);
    EXPECT_EQ(result.minText, c.repaired.minText);
    EXPECT_EQ(result.maxText, c.repaired.maxText);

    // Whatever came in, what goes out must already be repaired: a second pass changes nothing.
    EXPECT_EQ(repairRange(result, c.vertexCount), result);
    // Held in 64 bits so that the sum below can't overflow near the top of the 32-bit range, where
    // a wrong result should fail the comparison instead.
    const qint64 minValue = toInt32(result.minText);
    const qint64 maxValue = toInt32(result.maxText);
    EXPECT_GE(maxValue, minValue + c.vertexCount + 4);
}

// The texts are put in order first and the maximum is raised after that: 10 and 8 with 5 corners
// become 8 and 10, and 10 is then raised to 8 + 5 + 4 = 17. Equal values are exchanged as well,
// which shows only when they are typed differently: "03" and "3" give the minimum "3" and the
// maximum 3 + 7 = 10. Only a raised maximum is written anew, in plain half-width digits.
INSTANTIATE_TEST_SUITE_P(
    Accepted, RepairRangeTest,
    ::testing::Values(
        RepairCase{"exchange", 3, {u"20"_s, u"5"_s}, {u"5"_s, u"20"_s}},
        RepairCase{"exchangeKeepsTextsAsTyped", 3, {u"020"_s, u" +5"_s}, {u" +5"_s, u"020"_s}},
        RepairCase{"exchangeThenRaise", 5, {u"10"_s, u"8"_s}, {u"8"_s, u"17"_s}},
        RepairCase{"raiseTriangle", 3, {u"1"_s, u"2"_s}, {u"1"_s, u"8"_s}},
        RepairCase{"raiseSquare", 4, {u"1"_s, u"2"_s}, {u"1"_s, u"9"_s}},
        RepairCase{"raisePentagon", 5, {u"1"_s, u"2"_s}, {u"1"_s, u"10"_s}},
        RepairCase{"raiseHexagon", 6, {u"5"_s, u"8"_s}, {u"5"_s, u"15"_s}},
        RepairCase{"exactlyWideEnough", 3, {u"1"_s, u"8"_s}, {u"1"_s, u"8"_s}},
        RepairCase{"oneShort", 3, {u"1"_s, u"7"_s}, {u"1"_s, u"8"_s}},
        RepairCase{"equalValues", 4, {u"3"_s, u"3"_s}, {u"3"_s, u"11"_s}},
        RepairCase{"equalValuesTypedDifferently", 3, {u"03"_s, u"3"_s}, {u"3"_s, u"10"_s}},
        RepairCase{"negativeMinimum", 3, {u"-5"_s, u"3"_s}, {u"-5"_s, u"3"_s}},
        RepairCase{"negativeRangeRaised", 3, {u"-20"_s, u"-19"_s}, {u"-20"_s, u"-13"_s}},
        RepairCase{"raisedAcrossZero", 6, {u"-7"_s, u"0"_s}, {u"-7"_s, u"3"_s}},
        RepairCase{"leadingZerosKeptRaisedInPlainDigits", 3, {u"007"_s, u"009"_s},
                   {u"007"_s, u"14"_s}},
        RepairCase{"blanksAndSignKept", 3, {u"  +5"_s, u"\t+30"_s}, {u"  +5"_s, u"\t+30"_s}},
        // Typed with the input method on: the same numbers, the texts kept as typed.
        RepairCase{"fullWidthExchanged", 3, {u"２０"_s, u"５"_s}, {u"５"_s, u"２０"_s}},
        RepairCase{"fullWidthSignsAndBlank", 3, {u"　－５"_s, u"＋３"_s}, {u"　－５"_s, u"＋３"_s}},
        RepairCase{"fullWidthRaisedInPlainDigits", 6, {u"５"_s, u"８"_s}, {u"５"_s, u"15"_s}},
        RepairCase{"fullWidthAndHalfWidthMixed", 3, {u"1２"_s, u"２1"_s}, {u"1２"_s, u"２1"_s}},
        RepairCase{"fullWidthLimits", 6, {u"－２１４７４８３６４８"_s, u"２１４７４８３６４７"_s},
                   {u"－２１４７４８３６４８"_s, u"２１４７４８３６４７"_s}},
        RepairCase{"wideRangeNeverLowered", 3, {u"5"_s, u"15"_s}, {u"5"_s, u"15"_s}},
        RepairCase{"hugeMaximumNeverLowered", 6, {u"0"_s, u"2147483647"_s},
                   {u"0"_s, u"2147483647"_s}},
        RepairCase{"wholeRange", 6, {u"-2147483648"_s, u"2147483647"_s},
                   {u"-2147483648"_s, u"2147483647"_s}},
        RepairCase{"lowestMinimum", 3, {u"-2147483648"_s, u"-2147483648"_s},
                   {u"-2147483648"_s, u"-2147483641"_s}},
        RepairCase{"largestMinimumForTriangle", 3, {u"2147483640"_s, u"2147483640"_s},
                   {u"2147483640"_s, u"2147483647"_s}},
        RepairCase{"largestMinimumForHexagon", 6, {u"2147483637"_s, u"0"_s},
                   {u"0"_s, u"2147483637"_s}},
        RepairCase{"largestMinimumForHexagonRaised", 6, {u"2147483637"_s, u"2147483638"_s},
                   {u"2147483637"_s, u"2147483647"_s}}),
    [](const ::testing::TestParamInfo<RepairCase> &info) { return std::string(info.param.name); });

// Switching to a polygon with fewer corners keeps the range as wide as it was.
TEST(RepairRangeSequenceTest, FewerCornersNeverNarrowTheRange)
{
    RangeTexts texts{u"5"_s, u"8"_s};
    // Six corners need 5 + 6 + 4 = 15, so the 8 is raised.
    texts = repairRange(texts, 6);
    EXPECT_EQ(texts, (RangeTexts{u"5"_s, u"15"_s}));
    // Works on the result of the first repair. Three corners would be content with 5 + 3 + 4 = 12,
    // but a maximum that is wide enough is left alone.
    texts = repairRange(texts, 3);
    EXPECT_EQ(texts, (RangeTexts{u"5"_s, u"15"_s}));
}

// The range the settings widen to is exactly the narrowest the generator makes six puzzles
// from, and the generator's message for one narrower names that width.
TEST(RepairRangeSequenceTest, WidenedRangeIsTheNarrowestTheGeneratorTakes)
{
    for (int n = kMinVertexCount; n <= kMaxVertexCount; ++n) {
        SCOPED_TRACE(n);
        // Equal ends are sure to be too narrow, so the maximum is raised to exactly the least
        // width. For n = 3 that gives -3 to 4, a width of 7.
        const RangeTexts widened = repairRange({u"-3"_s, u"-3"_s}, n);
        const std::int32_t minValue = toInt32(widened.minText);
        const std::int32_t maxValue = toInt32(widened.maxText);
        for (const NumberKind kind : {NumberKind::Consecutive, NumberKind::Arbitrary}) {
            // An empty text from generationProblem means that the range is accepted.
            EXPECT_EQ(generationProblem({n, minValue, maxValue, kind, Placement::InOrder}), QString());
        }
        // One less at the top is the smallest step below the limit, so this fails if the
        // generator's own limit is looser than the one repairRange uses. The two must be changed
        // together.
        const QString narrower = generationProblem({n, minValue, maxValue - 1, NumberKind::Consecutive, Placement::InOrder});
        // The message has to name the width needed, not the one it was given: for n = 3 it says 7
        // although the range passed in is 6 wide.
        EXPECT_TRUE(narrower.contains(u"最小値より%1以上"_s.arg(maxValue - minValue))) << narrower.toStdString();
    }
}

struct RefusedRangeCase
{
    const char *name;
    int vertexCount;
    RangeTexts typed;
    // The whole message in UTF-8. It is compared with a std::string, so the contents are compared
    // and not the pointers.
    const char *message;
};

void PrintTo(const RefusedRangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedRangeTest : public ::testing::TestWithParam<RefusedRangeCase>
{
};

// The caller writes nothing back when the repair throws, so refusing is all it takes to leave
// both edits as they were.
TEST_P(RefusedRangeTest, RefusesWithTheTeachersMessage)
{
    const RefusedRangeCase &c = GetParam();
    // The repaired texts are thrown away, as only the refusal matters. A call that returns is
    // reported by refusalMessage.
    EXPECT_EQ(refusalMessage([&] { (void)repairRange(c.typed, c.vertexCount); }), c.message);
}

// Both texts are read before they are ordered, the minimum first, so "20" with "5x" complains
// about the text and not about the order. The largest minimum is 2147483647 - (corners + 4), which
// is 2147483640 for three corners and 2147483637 for six. It applies to the smaller number after
// the exchange: 2147483647 and 2147483645 are refused because 2147483645 is still too large.
INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedRangeTest,
    ::testing::Values(
        RefusedRangeCase{"lettersInMinimum", 3, {u"abc"_s, u"12"_s}, "'abc' は整数ではありません"},
        RefusedRangeCase{"emptyMinimum", 3, {u""_s, u"12"_s}, "'' は整数ではありません"},
        RefusedRangeCase{"trailingBlank", 3, {u"5 "_s, u"12"_s}, "'5 ' は整数ではありません"},
        RefusedRangeCase{"tooLarge", 3, {u"1"_s, u"2147483648"_s},
                         "'2147483648' は整数ではありません"},
        RefusedRangeCase{"tooSmall", 3, {u"-2147483649"_s, u"1"_s},
                         "'-2147483649' は整数ではありません"},
        RefusedRangeCase{"hexWithDollar", 3, {u"$1F"_s, u"40"_s}, "'$1F' は整数ではありません"},
        RefusedRangeCase{"hexWithPrefix", 3, {u"1"_s, u"0x1F"_s}, "'0x1F' は整数ではありません"},
        RefusedRangeCase{"fullWidthTooLarge", 3, {u"1"_s, u"２１４７４８３６４８"_s},
                         "'２１４７４８３６４８' は整数ではありません"},
        RefusedRangeCase{"fullWidthTrailingBlank", 3, {u"５　"_s, u"12"_s}, "'５　' は整数ではありません"},
        RefusedRangeCase{"fullWidthMinusAlone", 3, {u"－"_s, u"12"_s}, "'－' は整数ではありません"},
        // The long-vowel mark that the minus key gives in kana input is a minus only before digits.
        RefusedRangeCase{"longVowelMarkAlone", 3, {u"ー"_s, u"12"_s}, "'ー' は整数ではありません"},
        RefusedRangeCase{"otherDigitsAreNoDigits", 3, {u"١٢"_s, u"12"_s}, "'١٢' は整数ではありません"},
        RefusedRangeCase{"badMaximum", 3, {u"1"_s, u"xyz"_s}, "'xyz' は整数ではありません"},
        RefusedRangeCase{"badMaximumWhenExchangeWouldApply", 3, {u"20"_s, u"5x"_s},
                         "'5x' は整数ではありません"},
        RefusedRangeCase{"minimumReportedFirst", 3, {u"abc"_s, u"xyz"_s},
                         "'abc' は整数ではありません"},
        RefusedRangeCase{"noRoomForTriangle", 3, {u"2147483641"_s, u"2147483647"_s},
                         "最小値が大きすぎます。最小値は 2147483640 以下にしてください"},
        RefusedRangeCase{"noRoomForHexagon", 6, {u"2147483638"_s, u"2147483647"_s},
                         "最小値が大きすぎます。最小値は 2147483637 以下にしてください"},
        RefusedRangeCase{"noRoomAfterExchange", 3, {u"2147483647"_s, u"2147483645"_s},
                         "最小値が大きすぎます。最小値は 2147483640 以下にしてください"},
        RefusedRangeCase{"bothAtTheTop", 4, {u"2147483647"_s, u"2147483647"_s},
                         "最小値が大きすぎます。最小値は 2147483639 以下にしてください"},
        RefusedRangeCase{"vertexCountTooSmall", 2, {u"1"_s, u"12"_s}, "頂点の数 2 は範囲外です"},
        RefusedRangeCase{"vertexCountTooLarge", 7, {u"1"_s, u"12"_s}, "頂点の数 7 は範囲外です"}),
    [](const ::testing::TestParamInfo<RefusedRangeCase> &info) {
        return std::string(info.param.name);
    });

TEST(RepairRangeErrorTest, ErrorsAreTheProgramsReportableKinds)
{
    // Text that is no number and a range without room are different kinds of error, a difference
    // refusalMessage does not show.
    EXPECT_THROW((void)repairRange({u"abc"_s, u"12"_s}, 3), ConversionError);
    // Both texts are valid numbers here, but the raised maximum would be 2147483647 + 7, past the
    // 32-bit range.
    EXPECT_THROW((void)repairRange({u"2147483647"_s, u"2147483647"_s}, 3), UserError);
}

// ---------------------------------------------------------------------------------------------
// Consecutive placement

TEST(AllowedPlacementTest, OnlyConsecutiveNumbersKeepTheChoice)
{
    // Lists all six pairs of the three kinds and two placements, so a change to the rule shows up
    // in one of the rows.
    const struct
    {
        NumberKind numberKind;
        Placement placement;
        Placement allowed;
    } cases[] = {
        // consecutive: the teacher's choice stands
        {NumberKind::Consecutive, Placement::Shuffled, Placement::Shuffled},
        {NumberKind::Consecutive, Placement::InOrder, Placement::InOrder},
        // arbitrary: "あり" snaps back to "なし"
        {NumberKind::Arbitrary, Placement::Shuffled, Placement::Shuffled},
        {NumberKind::Arbitrary, Placement::InOrder, Placement::Shuffled},
        // totalling zero: likewise
        {NumberKind::TotalZero, Placement::Shuffled, Placement::Shuffled},
        {NumberKind::TotalZero, Placement::InOrder, Placement::Shuffled},
    };
    for (const auto &c : cases) {
        // The enum values are cast to int so that the trace shows plain item numbers.
        SCOPED_TRACE(testing::Message() << "number kind " << int(c.numberKind) << ", placement "
                                        << int(c.placement));
        EXPECT_EQ(allowedPlacement(c.numberKind, c.placement), c.allowed);
    }
}

TEST(AllowedPlacementTest, RefusesIndexesOutsideTheLists)
{
    EXPECT_EQ(refusalMessage([] { (void)choiceAt<Placement>(2); }),
              "「数の配置の連続性」の項目番号 2 は範囲外です");
    // An unknown kind must not fall in with those that simply give Shuffled, so it is refused even
    // with a valid placement.
    EXPECT_EQ(refusalMessage([] { (void)allowedPlacement(NumberKind(3), Placement::Shuffled); }),
              "「数の種類」の項目番号 3 は範囲外です");
    // Arbitrary numbers would replace the placement by Shuffled whatever it was, yet a value
    // outside the list is still refused and not covered up.
    EXPECT_EQ(refusalMessage([] { (void)allowedPlacement(NumberKind::Arbitrary, Placement(2)); }),
              "「数の配置の連続性」の項目番号 2 は範囲外です");
    // Consecutive numbers hand the placement back as it is, so without this check the bad value
    // would reach the caller.
    EXPECT_EQ(refusalMessage([] { (void)allowedPlacement(NumberKind::Consecutive, Placement(-1)); }),
              "「数の配置の連続性」の項目番号 -1 は範囲外です");
}

} // namespace
} // namespace zanomi
