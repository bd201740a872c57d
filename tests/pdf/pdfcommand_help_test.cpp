// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// --help and --version: every option with examples, wrapped to the terminal's width.
#include "pdfcommandfixture.h"

namespace zanomi {
namespace {

// Columns a terminal gives the line: two for a Japanese character.
int terminalColumns(const QString &line)
{
    int columns = 0;
    for (const uint c : line.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                          || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
                          || (c >= 0xFFE0 && c <= 0xFFE6);
        columns += wide ? 2 : 1;
    }
    return columns;
}

// What the help says, with the line breaks and the indents of its wrapping taken out.
QString unwrapped(const QString &help)
{
    return QString(help).remove(QRegularExpression(QStringLiteral(" *(\\\\)?\n *")));
}

// The help keeps to the width it is read at: whole words, Japanese broken only between two
// characters and never before "。", at most 80 columns off a terminal, the terminal's own
// width on one.
void expectWrappedHelp(const QString &help, int width)
{
    const QStringList lines = help.split(u'\n');
    ASSERT_GT(lines.size(), 40);
    for (const QString &line : lines) {
        EXPECT_LE(terminalColumns(line), width) << line.toStdString();
        EXPECT_FALSE(line.trimmed().startsWith(u'。') || line.trimmed().startsWith(u'、')) << line.toStdString();
    }
    for (const char *word : {"triangle", "pentagon", "hexagon", "multiply", "consecutive", "arbitrary", "zero-sum",
                             "in-order", "shuffled", "--first-number", "--answers-last"})
        EXPECT_TRUE(help.contains(QRegularExpression(QStringLiteral("(^|[^-a-z])%1([^-a-z]|$)").arg(word))))
            << word << " is cut";
    for (const char *expected : {"--polygon", "--operation", "--numbers", "--run", "--hint", "--date-line", "--min",
                                 "--max", "--number", "--line1", "--line2", "--count", "--answers-last", "--seed",
                                 "--version", "「-」を指定すると標準出力", "例:", "zanomi-pdf問題.pdf", "掛け算。",
                                 "zanomi-pdf--count5-|lp-d教室", "終了コード"}) {
        EXPECT_TRUE(unwrapped(help).remove(u' ').contains(QString::fromUtf8(expected).remove(u' '))) << expected;
    }
}

TEST_F(PdfCommandTest, HelpShowsTheOptionsWithExamples)
{
    const CommandRun run = runPdf({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.err, QString());
    expectWrappedHelp(run.out, 80);
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n  --polygon <kind>   "))) << "options in a column of their own";
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

TEST_F(PdfCommandTest, HelpKeepsToTheTerminalsWidth)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed for a terminal";
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    for (const int width : {100, 60, 36}) {
        SCOPED_TRACE(std::to_string(width) + " columns");
        const CommandRun run = runProgram(
            QStringLiteral("script"),
            {"-q", "-e", "-c", QStringLiteral("stty cols %1 && ").arg(width) + quoted(kCommand) + QStringLiteral(" --help"),
             "/dev/null"});
        ASSERT_EQ(run.exitCode, 0) << run;
        const QString help = QString(run.out).remove(u'\r');
        expectWrappedHelp(help, width);
        // The width is used, not only kept to.
        int widest = 0;
        for (const QString &line : help.split(u'\n'))
            widest = std::max(widest, terminalColumns(line));
        EXPECT_GE(widest, width - 4);
    }
}

// The help on a terminal, `width` columns wide.
QString helpOnTerminal(int width)
{
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    const CommandRun run = runProgram(
        QStringLiteral("script"),
        {"-q", "-e", "-c", QStringLiteral("stty cols %1 && ").arg(width) + quoted(kCommand) + QStringLiteral(" --help"),
         "/dev/null"});
    EXPECT_EQ(run.exitCode, 0) << run;
    return QString(run.out).remove(u'\r');
}

// Words, terms and numbers with what they count that a reader expects on one line: Japanese
// has no blanks between its words, so the help breaks it only between phrases.
const char *const kWholeWords[] = {
    "掛け算", "足し算", "ヒントなし", "正方形", "正三角形", "連続した数", "合計が０になる数", "数の配置の連続性あり",
    "受け付け", "書き出し", "書き入れ", "入れ替え", "square 正方形", "multiply 掛け算", "hexagon 正六角形",
    "arbitrary 任意の数", "in-order あり", "shuffled なし", "問題番号 1", "最大値 12", "--first-number",
    "--answers-last", "--count 10", "--seed 2024", "SOURCE_DATE_EPOCH", "端から 10 mm", "終了シグナル",
    "「あり」なら", "「FinePrint」という",
};

// How often the word occurs within single lines, and how often in the text with its lines
// joined again (a break may have taken the blank in the word, or come between two characters).
std::pair<qsizetype, qsizetype> occurrences(const QString &help, const QString &word)
{
    QString acrossLines;
    for (const QChar c : word)
        acrossLines += c == u' ' ? QStringLiteral("\\s+") : QRegularExpression::escape(QString(c)) + QStringLiteral("(?:\\s*\\n\\s*)?");
    qsizetype whole = 0;
    for (const QString &line : help.split(u'\n'))
        whole += line.count(word);
    const QRegularExpression pattern(acrossLines);
    qsizetype anyhow = 0;
    for (auto match = pattern.globalMatch(help); match.hasNext(); match.next())
        ++anyhow;
    return {whole, anyhow};
}

TEST_F(PdfCommandTest, HelpBreaksBetweenWordsOnly)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed for a terminal";
    for (const int width : {40, 60, 80}) {
        SCOPED_TRACE(std::to_string(width) + " columns");
        const QString help = helpOnTerminal(width);
        for (const QString &line : help.split(u'\n'))
            EXPECT_LE(terminalColumns(line), width) << line.toStdString();
        for (const char *word : kWholeWords) {
            const auto [whole, anyhow] = occurrences(help, QString::fromUtf8(word));
            EXPECT_GE(anyhow, 1) << word << " is not in the help";
            EXPECT_EQ(whole, anyhow) << word << " is split across lines";
        }
        // The marks that keep a term together are not shown.
        EXPECT_FALSE(help.contains(QChar(0x2060)) || help.contains(QChar(0xA0)));
    }
}

TEST_F(PdfCommandTest, VersionNamesTheReleaseAndTheLicence)
{
    const CommandRun run = runPdf({QStringLiteral("--version")});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.err, QString());
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("zanomi-pdf " ZANOMI_VERSION "\n"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("GPL-3.0-or-later"))) << run.out.toStdString();
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

} // namespace
} // namespace zanomi
