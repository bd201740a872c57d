// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// `zanomi-pdf -`: the document written to standard output, into a pipe, and refused on a
// terminal; an output that fails is reported.
#include "pdfcommandfixture.h"

namespace zanomi {
namespace {

// ---- Standard output -------------------------------------------------------------------------

// `zanomi-pdf - | pdfinfo -`: the document goes down a real pipe to a program that reads it,
// and no file is made on the way.
TEST_F(PdfCommandTest, DashWritesTheDocumentIntoAPipe)
{
    QProcess writer;
    QProcess reader;
    writer.setWorkingDirectory(folder.path());
    writer.setStandardOutputProcess(&reader);
    reader.start(QStringLiteral("pdfinfo"), {QStringLiteral("-")});
    writer.start(kCommand, {QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("-")});
    ASSERT_TRUE(writer.waitForFinished(kProgramTimeoutMs));
    ASSERT_TRUE(reader.waitForFinished(kProgramTimeoutMs));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_EQ(writer.readAllStandardError(), QByteArray());
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QString info = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+6$"),
                                                 QRegularExpression::MultilineOption)))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Title:\\s+Zanomi 問題No.1～3$"),
                                                 QRegularExpression::MultilineOption)))
        << info.toStdString();
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

// The same settings and seed give the same document on standard output as in a file.
TEST_F(PdfCommandTest, DashWritesWhatAFileWouldHold)
{
    const QStringList settings{"--polygon", "hexagon", "--hint", "--count", "2", "--answers-last", "--seed", "31"};
    const CommandRun toFile = runPdf(settings + QStringList{path("file.pdf")});
    ASSERT_EQ(toFile.exitCode, 0) << toFile;
    const CommandRun toOutput = runPdf(settings + QStringList{QStringLiteral("-")});
    ASSERT_EQ(toOutput.exitCode, 0) << toOutput;
    EXPECT_EQ(toOutput.err, QString());
    ASSERT_TRUE(toOutput.outBytes.startsWith("%PDF-"));
    ASSERT_TRUE(toOutput.outBytes.trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(withoutDates(toOutput.outBytes) == withoutDates(fileBytes(path("file.pdf"))));
}

// An output that fails under the document: a full disk behind the redirection, a reader that
// stops early. Reported, not passed over as success.
TEST_F(PdfCommandTest, DashReportsAnOutputThatFails)
{
    {
        QProcess writer;
        writer.setStandardOutputFile(QStringLiteral("/dev/full"));
        writer.start(kCommand, {QStringLiteral("-")});
        ASSERT_TRUE(writer.waitForFinished(kProgramTimeoutMs));
        EXPECT_EQ(writer.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(writer.readAllStandardError()),
                  QStringLiteral("PDF を標準出力に最後まで書き込めませんでした（ディスクの空きが足りません [No space left on device]）。\n"));
    }
    {
        QProcess writer;
        QProcess reader;
        writer.setStandardOutputProcess(&reader);
        reader.start(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("10")});
        // About 200 KB: three times what a pipe holds (64 KiB), so the writer is still
        // sending when the reader has gone.
        writer.start(kCommand, {QStringLiteral("--count"), QStringLiteral("40"), QStringLiteral("-")});
        ASSERT_TRUE(writer.waitForFinished(kProgramTimeoutMs));
        ASSERT_TRUE(reader.waitForFinished(kProgramTimeoutMs));
        EXPECT_EQ(reader.readAllStandardOutput(), QByteArray("%PDF-1.4\n%"));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(writer.readAllStandardError()),
                  QStringLiteral("PDF を受け取るコマンドが途中で終わったため、最後まで渡せませんでした。\n"));
    }
}

// Bytes of a PDF would only garble the terminal: refused before anything is made.
TEST_F(PdfCommandTest, DashRefusesATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed for a terminal";
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    RunOptions options;
    options.workingDirectory = folder.path();
    const CommandRun run = runProgram(QStringLiteral("script"),
                                      {"-q", "-e", "-c", quoted(kCommand) + QStringLiteral(" --count 2 -"), "/dev/null"},
                                      options);
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_EQ(run.out.trimmed(),
              QStringLiteral("PDF は端末には書き出しません。ファイルにリダイレクトするか（zanomi-pdf - > 問題.pdf）、"
                             "パイプで次のコマンドに渡してください（zanomi-pdf - | lp）。"));
    EXPECT_FALSE(run.out.contains(QStringLiteral("%PDF")));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
}

} // namespace
} // namespace zanomi
