// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Settings zanomi-pdf refuses: the window's message or the command line's, the exit status,
// and no file written.
#include "pdfcommandfixture.h"

namespace zanomi {
namespace {

// ---- Settings refused ----------------------------------------------------------------------

struct RefusalCase
{
    // Becomes the test's name suffix through the lambda at the end of the instantiation, so it
    // must be unique in the table and hold nothing but ASCII letters, digits and underscores, or
    // googletest rejects it.
    const char *name;
    // "OUT" marks where the test puts the path of its output file. Cases without it test a missing
    // or empty file name, or "-" for standard output.
    QStringList arguments;
    // 1 when a setting's value is refused, 2 when the command line itself is wrong: an unknown
    // option or choice, or no file name.
    int exitCode;
    QString message; // all of standard error
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class PdfCommandRefusal : public PdfCommandTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Refused in the window's words, with a non-zero status, and not even an empty file is left.
TEST_P(PdfCommandRefusal, SaysWhyAndWritesNothing)
{
    const RefusalCase &c = GetParam();
    // GetParam() returns a const reference and replaceInStrings() edits in place, so the test
    // works on a copy.
    QStringList arguments = c.arguments;
    // Replaces the letters wherever they occur inside an argument, not just a whole argument, so
    // no other value in the table may contain "OUT".
    arguments.replaceInStrings(QStringLiteral("OUT"), path(QStringLiteral("out.pdf")));
    const CommandRun run = runPdf(arguments);
    // A run that did not end has no exit code or complete output to compare, so the test stops
    // here.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Compared whole, final line break included: an extra warning on standard error fails the case
    // too.
    EXPECT_EQ(run.err, c.message);
    // Matters most for the "-" cases, where the document itself would come out here.
    EXPECT_EQ(run.out, QString());
    // Lists the whole folder instead of asking for out.pdf, so a leftover under another name is
    // caught as well.
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

// Builds the expected text of the status 2 cases. The message is passed without a line break,
// since one is added here before the hint; status 1 messages carry their own.
QString usage(const QString &message)
{
    return message + u'\n' + kUsageHint;
}

// Many cases sit one step past a limit. A triangle's range may need widening to min + 3 + 4, and
// 2147483640 + 7 is just 2147483647. Two sheets from number 2147483647 would end at 2147483648. A
// line holds 62 bytes: 32 full-width characters take 64, and 61 letters with two tabs count 63
// because each tab becomes a blank. A refused count is quoted as the number read, so full-width
// １０００１ appears as 10001, while a refused seed is quoted as typed.
INSTANTIATE_TEST_SUITE_P(
    Settings, PdfCommandRefusal,
    ::testing::Values(
        // Texts that are no 32-bit whole number, in the window's conversion message.
        RefusalCase{"minimum_letters", {"--min", "abc", "OUT"}, 1, "'abc' は整数ではありません。\n"},
        RefusalCase{"minimum_empty", {"--min", "", "OUT"}, 1, "'' は整数ではありません。\n"},
        RefusalCase{"maximum_trailing_letter", {"--max", "12x", "OUT"}, 1, "'12x' は整数ではありません。\n"},
        RefusalCase{"maximum_too_large", {"--max", "2147483648", "OUT"}, 1, "'2147483648' は整数ではありません。\n"},
        RefusalCase{"number_trailing_blank", {"--number", "12 ", "OUT"}, 1, "'12 ' は整数ではありません。\n"},
        // Ranges the window's rules refuse.
        RefusalCase{"minimum_without_room_to_widen", {"--min", "2147483645", "--max", "2147483647", "OUT"}, 1,
                    "最小値が大きすぎます。最小値は 2147483640 以下にしてください。\n"},
        RefusalCase{"total_zero_negative_minimum", {"--numbers", "zero-sum", "--min", "-5", "OUT"}, 1,
                    "合計が０になる数では、最小値に負の数は使えません。最小値を0以上にしてください。\n"},
        RefusalCase{"total_zero_maximum_too_large", {"--numbers", "zero-sum", "--max", "2000000000", "OUT"}, 1,
                    "最大値が大きすぎて、合計が０になる数を作れません。最大値を1073741824以下にしてください。\n"},
        // The batch: count, numbers running past the 32-bit range, seed.
        RefusalCase{"count_zero", {"--count", "0", "OUT"}, 1,
                    "枚数は 1 から 10000 までで指定してください（0 は指定できません）。\n"},
        RefusalCase{"count_too_large", {"--count", "10001", "OUT"}, 1,
                    "枚数は 1 から 10000 までで指定してください（10001 は指定できません）。\n"},
        RefusalCase{"count_full_width_too_large", {"--count", "１０００１", "OUT"}, 1,
                    "枚数は 1 から 10000 までで指定してください（10001 は指定できません）。\n"},
        RefusalCase{"count_not_a_number", {"--count", "1.5", "OUT"}, 1, "'1.5' は整数ではありません。\n"},
        RefusalCase{"numbers_past_the_largest", {"--number", "2147483647", "--count", "2", "OUT"}, 1,
                    "問題番号 2147483647 から 2 枚では、最後の番号が 2147483647 を超えます。\n"},
        RefusalCase{"seed_negative", {"--seed", "-1", "OUT"}, 1,
                    "乱数の種「-1」は使えません。0 から 18446744073709551615 までの整数で指定してください。\n"},
        RefusalCase{"seed_full_width_negative", {"--seed", "－１", "OUT"}, 1,
                    "乱数の種「－１」は使えません。0 から 18446744073709551615 までの整数で指定してください。\n"},
        RefusalCase{"seed_letters", {"--seed", "x", "OUT"}, 1,
                    "乱数の種「x」は使えません。0 から 18446744073709551615 までの整数で指定してください。\n"},
        RefusalCase{"seed_too_large", {"--seed", "18446744073709551616", "OUT"}, 1,
                    "乱数の種「18446744073709551616」は使えません。0 から 18446744073709551615 までの整数で指定してください。\n"},
        // Question lines the window's field could not hold.
        RefusalCase{"line1_one_character_too_long", {"--line1", QString(32, QChar(0x3042)), "OUT"}, 1,
                    "問題文の1行目が長すぎます（全角31文字、半角62文字まで）。\n"},
        RefusalCase{"line2_one_byte_too_long", {"--line2", QString(63, QChar(u'k')), "OUT"}, 1,
                    "問題文の2行目が長すぎます（全角31文字、半角62文字まで）。\n"},
        RefusalCase{"line1_too_long_once_its_tab_is_a_blank", {"--line1", QString(61, QChar(u'k')) + "\t\t", "OUT"}, 1,
                    "問題文の1行目が長すぎます（全角31文字、半角62文字まで）。\n"},
        // The command line itself.
        RefusalCase{"unknown_polygon", {"--polygon", "circle", "OUT"}, 2,
                    usage("--polygon には triangle、square、pentagon、hexagon のどれかを指定してください（「circle」は指定できません）。")},
        RefusalCase{"unknown_operation", {"--operation", "divide", "OUT"}, 2,
                    usage("--operation には add、multiply のどれかを指定してください（「divide」は指定できません）。")},
        RefusalCase{"unknown_number_kind", {"--numbers", "prime", "OUT"}, 2,
                    usage("--numbers には consecutive、arbitrary、zero-sum のどれかを指定してください（「prime」は指定できません）。")},
        RefusalCase{"unknown_run", {"--run", "sideways", "OUT"}, 2,
                    usage("--run には shuffled、in-order のどれかを指定してください（「sideways」は指定できません）。")},
        RefusalCase{"unknown_option", {"--colour", "red", "OUT"}, 2, usage("'colour' は未知のオプションです。")},
        RefusalCase{"no_file_name", {"--count", "2"}, 2, usage("作る PDF ファイルの名前を指定してください。")},
        RefusalCase{"empty_file_name", {""}, 2, usage("作る PDF ファイルの名前を指定してください。")},
        // Nothing reaches standard output either.
        RefusalCase{"standard_output_setting_refused", {"--min", "abc", "-"}, 1, "'abc' は整数ではありません。\n"},
        RefusalCase{"standard_output_unknown_choice", {"--polygon", "circle", "-"}, 2,
                    usage("--polygon には triangle、square、pentagon、hexagon のどれかを指定してください（「circle」は指定できません）。")}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zanomi
