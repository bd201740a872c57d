// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Texts laid out for the help on a terminal: the columns each character takes, in any locale,
// and wrapping that keeps to the width, never breaks a Latin word, and follows the Japanese
// rules for line starts and ends, checked on the help's own kind of text at every width from
// very narrow to wide.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include <QRegularExpression>

#include "pdf/displaywidth.h"

namespace zanomi {
namespace {

using namespace Qt::StringLiterals;

struct WidthCase
{
    const char *name;
    QString text;
    int columns;
};

void PrintTo(const WidthCase &c, std::ostream *out) { *out << c.name; }

class DisplayWidthTest : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(DisplayWidthTest, CountsTheColumnsATerminalGives)
{
    EXPECT_EQ(displayWidth(GetParam().text), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DisplayWidthTest,
    ::testing::Values(WidthCase{"empty", u""_s, 0}, WidthCase{"latin", u"--polygon <kind>"_s, 16},
                      WidthCase{"kanjiAndKana", u"掛け算。"_s, 8},
                      WidthCase{"fullWidthDigitsAndTilde", u"１～１２"_s, 8},
                      WidthCase{"ideographicSpace", u"　"_s, 2},
                      WidthCase{"halfWidthKatakana", u"ｶﾀｶﾅ"_s, 4},
                      WidthCase{"combiningAccent", u"e\u0301"_s, 1},
                      WidthCase{"emojiOutsideTheFirstPlane", u"a\U0001F600"_s, 3},
                      WidthCase{"supplementaryIdeograph", u"\U00020B9F"_s, 2},
                      WidthCase{"controlCharacters", u"a\tb\u0007"_s, 2}),
    [](const ::testing::TestParamInfo<WidthCase> &info) { return std::string(info.param.name); });

// The command runs in the user's locale, which may be C or EUC-JP, where the C library gives a
// Japanese character no width at all: the columns are a UTF-8 terminal's all the same.
TEST(DisplayWidthLocale, CountsAsAUtf8TerminalInEveryLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    int tried = 0;
    for (const char *name : {"C", "POSIX", "ja_JP.eucJP", "ja_JP.EUC-JP", "C.UTF-8"}) {
        if (!std::setlocale(LC_ALL, name))
            continue;
        ++tried;
        SCOPED_TRACE(name);
        EXPECT_EQ(displayWidth(u"掛け算。"_s), 8);
        EXPECT_EQ(displayWidth(u"a\U0001F600e\u0301"_s), 4);
        EXPECT_EQ(wrapToWidth(u"問題用紙（A4）"_s, 9), (QStringList{u"問題用紙"_s, u"（A4）"_s}));
    }
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_GE(tried, 2);
}

// Texts like those of the help: Japanese with Latin words, options and numbers in it.
const QStringList kParagraphs{
    u"演算の種類: add 足し算（既定）、multiply 掛け算。"_s,
    u"数の種類: consecutive 連続した数（既定）、arbitrary 任意の数、zero-sum 合計が０になる数。"_s,
    u"演算の種類: "_s + keptTogether(u"add 足し算"_s) + u"\u2060（既定）、"_s + keptTogether(u"multiply 掛け算"_s) + u"。"_s,
    u"答えが 1 つに決まる問題だけを作ります（--hint と一緒なら、ヒントで 1 つに決まる問題）。そのような問題を作れない設定はエラーになります。"_s,
    u"作る PDF ファイル。同じ名前のファイルがすでにあるときは、上書きせずにエラーになります。「-」を指定すると標準出力に書き出します（端末には書き出しません）。"_s,
    u"既定値は設定画面の初期値と同じです（正三角形、足し算、連続した数、数の配置の連続性あり、ヒントなし、日付の欄なし、最小値 1、最大値 12、問題番号 1）。"_s,
    u"Zanomi の問題用紙と解答用紙を PDF ファイルに書き出します。\n印刷したときと同じページを、1 枚ごとに問題用紙、解答用紙の順に並べます（A4）。"_s,
    u"ぁっゃゅょァッャュョーー。、」』）"_s,
};

const QString kNoStart = u"、。，．・：；？！ー～」』）］｝〕〉》】ぁぃぅぇぉっゃゅょァィゥェォッャュョ"_s;
const QString kNoEnd = u"（「『［｛〔〈《【"_s;

QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression(u"\\s"_s));
}

// Every run of Latin letters, digits and signs in the text (the words a break must not cut).
QStringList latinWords(const QString &text)
{
    QStringList words;
    for (const auto &match : QRegularExpression(u"[!-~]+"_s).globalMatch(text))
        words << match.captured();
    return words;
}

TEST(WrapToWidthTest, KeepsToTheWidthAtEveryWidthWithoutCuttingAWord)
{
    for (const QString &paragraph : kParagraphs) {
        for (int width = 4; width <= 100; ++width) {
            SCOPED_TRACE(paragraph.toStdString() + " at " + std::to_string(width) + " columns");
            for (const int indent : {0, 2}) {
                const QStringList lines = wrapToWidth(paragraph, width, indent, indent + 4);
                // Nothing lost or added but the blanks at the breaks and the indents (and the
                // marks that keep a term together, which are not shown).
                EXPECT_EQ(withoutBlanks(lines.join(QString())),
                          withoutBlanks(QString(paragraph).remove(QChar(0x2060)).replace(QChar(0xA0), u' ')));
                const QString joined = lines.join(u'\n');
                for (const QString &word : latinWords(paragraph))
                    EXPECT_TRUE(joined.contains(word)) << "cut: " << word.toStdString();
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    const QString text = lines[i].trimmed();
                    ASSERT_FALSE(text.isEmpty()) << "an empty line";
                    // Wider only where one unbreakable piece fills the line alone.
                    if (displayWidth(lines[i]) > width)
                        EXPECT_FALSE(text.contains(u' ')) << lines[i].toStdString();
                    if (i > 0 && !paragraph.contains(u'\n'))
                        EXPECT_FALSE(kNoStart.contains(text.front())) << lines[i].toStdString();
                    if (i + 1 < lines.size() && !paragraph.contains(u'\n'))
                        EXPECT_FALSE(kNoEnd.contains(text.back())) << lines[i].toStdString();
                }
            }
        }
    }
}

TEST(WrapToWidthTest, BreaksWhereAReaderExpects)
{
    // The help of the past broke "掛け算" before its "。", then as "掛け" and "算", and
    // "arbitrary" in the middle.
    const QString operations =
        u"演算の種類: "_s + keptTogether(u"add 足し算"_s) + u"\u2060（既定）、"_s + keptTogether(u"multiply 掛け算"_s) + u"。"_s;
    EXPECT_EQ(wrapToWidth(operations, 46), (QStringList{u"演算の種類: add 足し算（既定）、"_s, u"multiply 掛け算。"_s}));
    EXPECT_EQ(wrapToWidth(u"数の種類: consecutive 連続した数（既定）、arbitrary 任意の数"_s, 48),
              (QStringList{u"数の種類: consecutive 連続した数（既定）、"_s, u"arbitrary 任意の数"_s}));
    // Between Japanese characters without a blank; an opening bracket goes with what follows.
    EXPECT_EQ(wrapToWidth(u"問題用紙（A4）"_s, 9), (QStringList{u"問題用紙"_s, u"（A4）"_s}));
    // Indents; line breaks of the text kept; a word wider than the line alone on its own.
    EXPECT_EQ(wrapToWidth(u"一二三四 five\n六"_s, 6, 2, 4),
              (QStringList{u"  一二"_s, u"    三"_s, u"    四"_s, u"    five"_s, u"    六"_s}));
    EXPECT_EQ(wrapToWidth(u"see https://www.gnu.org/licenses/gpl.html now"_s, 10),
              (QStringList{u"see"_s, u"https://www.gnu.org/licenses/gpl.html"_s, u"now"_s}));
    EXPECT_EQ(wrapToWidth(QString(), 10), QStringList{QString()});
}

// Japanese is broken between phrases, never inside a word: after a stop, before an opening
// mark, where kana meet the kanji or katakana of the next phrase; a number stays with its
// label and its counter, a particle with what it follows; a term kept together stays whole and
// comes apart at its blank only where it is wider than the line.
TEST(WrapToWidthTest, BreaksBetweenPhrasesOnly)
{
    const struct
    {
        const char *what;
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"kana before kanji", u"最大値を上げて広げます"_s, 10, {u"最大値を"_s, u"上げて"_s, u"広げます"_s}},
        {"a kanji compound is one word", u"問題用紙と解答用紙"_s, 12, {u"問題用紙と"_s, u"解答用紙"_s}},
        {"a katakana word is one word", u"ヒントなし、日付の欄なし"_s, 12, {u"ヒントなし、"_s, u"日付の欄なし"_s}},
        {"numbers stay with their labels", u"最小値 1、最大値 12、問題番号 1）。"_s, 14,
         {u"最小値 1、"_s, u"最大値 12、"_s, u"問題番号 1）。"_s}},
        {"a number with its counter", u"問題用紙と解答用紙の 2 ページです。"_s, 26,
         {u"問題用紙と"_s, u"解答用紙の 2 ページです。"_s}},
        {"a quotation with its particle", u"「あり」なら順に並べます"_s, 12, {u"「あり」なら"_s, u"順に並べます"_s}},
        {"a word with its particle", u"同じ問題の PDF になります"_s, 14, {u"同じ問題の"_s, u"PDF になります"_s}},
        {"an option with its value", u"例: --count 10"_s, 12, {u"例:"_s, u"--count 10"_s}},
        {"a word with a joiner", u"正方形・掛け\u2060算の問題"_s, 10, {u"正方形・"_s, u"掛け算の"_s, u"問題"_s}},
        {"a term kept together", u"演算: "_s + keptTogether(u"multiply 掛け算"_s) + u"。"_s, 20,
         {u"演算:"_s, u"multiply 掛け算。"_s}},
        {"a term wider than the line, at its blank", u"演算: "_s + keptTogether(u"multiply 掛け算"_s) + u"。"_s, 16,
         {u"演算: multiply"_s, u"掛け算。"_s}},
        {"a phrase wider than the line, between characters", u"作成しませんでした"_s, 10,
         {u"作成しませ"_s, u"んでした"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wrapToWidth(c.text, c.width), c.lines) << c.what;
}

TEST(WrapCommandTest, BreaksBetweenWordsAndContinuesTheCommand)
{
    const QString command =
        u"zanomi-pdf --polygon square --operation multiply --min 2 --max 15 --number 21 --count 10 二学期.pdf"_s;
    EXPECT_EQ(wrapCommand(command, 80, 2, 13),
              (QStringList{u"  zanomi-pdf --polygon square --operation multiply --min 2 --max 15 \\"_s,
                           u"             --number 21 --count 10 二学期.pdf"_s}));
    // What fits stays one line; a quoted text stays whole, an option with its value.
    EXPECT_EQ(wrapCommand(u"zanomi-pdf --count 5 - | lp -d 教室"_s, 80, 2, 13),
              QStringList{u"  zanomi-pdf --count 5 - | lp -d 教室"_s});
    EXPECT_EQ(wrapCommand(u"zanomi-pdf --line1 \"　次の数を 入れなさい。\" 練習.pdf"_s, 40, 0, 4),
              (QStringList{u"zanomi-pdf \\"_s, u"    --line1 \"　次の数を 入れなさい。\" \\"_s, u"    練習.pdf"_s}));
    // Too narrow for them together: the option stays behind, and the continued lines come in
    // less so that the quoted text fits.
    EXPECT_EQ(wrapCommand(u"zanomi-pdf --line1 \"　次の数を 入れなさい。\" 練習.pdf"_s, 30, 0, 13),
              (QStringList{u"zanomi-pdf --line1 \\"_s, u"   \"　次の数を 入れなさい。\" \\"_s, u"   練習.pdf"_s}));

    for (int width = 10; width <= 100; ++width) {
        const QStringList lines = wrapCommand(command, width, 2, 13);
        QString again;
        for (QString line : lines) {
            if (line.endsWith(u" \\"_s))
                line.chop(2);
            again += line.trimmed() + u' ';
        }
        EXPECT_EQ(again.trimmed(), command) << width;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith(u" \\"_s)) << lines[i].toStdString();
        // A line wider than the width holds a single word.
        const QStringList words = command.split(u' ');
        for (QString line : lines) {
            if (displayWidth(line) <= width)
                continue;
            if (line.endsWith(u" \\"_s))
                line.chop(2);
            EXPECT_TRUE(words.contains(line.trimmed())) << width << ": " << line.toStdString();
        }
    }
}

TEST(LayOutTermsTest, TextsBesideTheirTermsOrUnderThem)
{
    const QList<TermAndText> rows{{u"-h, --help"_s, u"この説明を表示します。"_s},
                                  {u"--number, --first-number <n>"_s, u"最初の問題番号。"_s}};
    const auto blanks = [](int n) { return QString(n, u' '); };
    // Beside the widest term, two columns apart.
    EXPECT_EQ(layOutTerms(rows, 80, 2),
              (QStringList{u"  -h, --help"_s + blanks(20) + u"この説明を表示します。"_s,
                           u"  --number, --first-number <n>"_s + blanks(2) + u"最初の問題番号。"_s}));
    // Too little room beside the widest term: the column moves left, and the term that
    // reaches past it has its text underneath.
    EXPECT_EQ(layOutTerms(rows, 50, 2),
              (QStringList{u"  -h, --help"_s + blanks(14) + u"この説明を表示します。"_s,
                           u"  --number, --first-number <n>"_s, blanks(26) + u"最初の問題番号。"_s}));
    // Too little room for a column at all: every text under its term.
    EXPECT_EQ(layOutTerms(rows, 26, 2),
              (QStringList{u"  -h, --help"_s, blanks(6) + u"この説明を"_s, blanks(6) + u"表示します。"_s,
                           u"  --number, --first-number <n>"_s, blanks(6) + u"最初の問題番号。"_s}));
}

} // namespace
} // namespace zanomi
