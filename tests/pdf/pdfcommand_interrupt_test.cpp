// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// zanomi-pdf stopped from outside (Ctrl+C, a hang-up, a termination, a reader that stops
// reading) leaves no file; a long batch shows its progress on a terminal; the command needs
// neither widgets nor print support.
#include "pdfcommandfixture.h"

namespace zanomi {
namespace {

// ---- Stopped from outside ------------------------------------------------------------------

// True once the process holds a file open in the folder: the run is writing its document.
// The size of the file a process has open in a folder (also one without a name); -1 while it
// has none open there.
qint64 sizeWrittenInto(qint64 pid, const QString &folder)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString link = fds.filePath(fd);
        struct stat file = {};
        if (QFileInfo(link).symLinkTarget().startsWith(folder + u'/')
            && ::stat(QFile::encodeName(link).constData(), &file) == 0)
            return file.st_size;
    }
    return -1;
}

struct InterruptCase
{
    const char *name;
    int signal;
    bool toStandardOutput = false;
};

void PrintTo(const InterruptCase &c, std::ostream *os) { *os << c.name; }

class PdfCommandInterrupted : public PdfCommandTest, public ::testing::WithParamInterface<InterruptCase>
{
};

TEST_P(PdfCommandInterrupted, StopsWithoutLeavingAFile)
{
    const InterruptCase &c = GetParam();
    const QString canonicalFolder = QFileInfo(folder.path()).canonicalFilePath();
    bool signalled = false;
    RunOptions options;
    options.whileRunning = [&](QProcess &process) {
        // Pages of the batch are on the disk: the run has a part of a document to leave behind.
        waitUntil([&] { return sizeWrittenInto(process.processId(), canonicalFolder) > 0; },
                  std::chrono::seconds(60));
        signalled = ::kill(pid_t(process.processId()), c.signal) == 0;
    };
    // Standard output's document is made in the temporary folder, here the test's own (and
    // Qt's runtime folder, which would otherwise go there too, elsewhere).
    QTemporaryDir runtime;
    if (c.toStandardOutput)
        options.environment << QStringLiteral("TMPDIR=") + folder.path()
                            << QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path();
    const CommandRun run = runPdf({QStringLiteral("--count"), QStringLiteral("10000"),
                                   c.toStandardOutput ? QStringLiteral("-") : path("long.pdf")},
                                  options);
    ASSERT_TRUE(signalled);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 128 + c.signal) << run;
    EXPECT_EQ(run.err, QStringLiteral("作成を中断しました。ファイルは作成していません。\n"));
    EXPECT_EQ(folderContent(folder.path()), QStringList());
    EXPECT_EQ(run.outBytes.size(), 0) << "half a document went out";
}

INSTANTIATE_TEST_SUITE_P(Signals, PdfCommandInterrupted,
                         ::testing::Values(InterruptCase{"ctrl_c", SIGINT}, InterruptCase{"terminated", SIGTERM},
                                           InterruptCase{"ctrl_c_standard_output", SIGINT, true}),
                         [](const ::testing::TestParamInfo<InterruptCase> &info) {
                             return std::string(info.param.name);
                         });

// `zanomi-pdf - | lp` with a queue that stops reading: the document waits in a full pipe, and
// Ctrl+C, a termination or a hang-up must still end the run at once, with its status.
class PdfCommandStalledReader : public PdfCommandTest, public ::testing::WithParamInterface<InterruptCase>
{
};

TEST_P(PdfCommandStalledReader, StopsAtOnceWhileTheDocumentWaits)
{
    const InterruptCase &c = GetParam();
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    // Forty worksheets are about 200 KB, three times what the pipe holds.
    SpawnedPdf run({"--count", "40", "-"}, {QStringLiteral("TMPDIR=") + folder.path()}, pipe[1]);
    ::close(pipe[1]);
    ASSERT_GT(run.pid(), 0);
    const int capacity = ::fcntl(pipe[0], F_GETPIPE_SZ);
    int held = 0;
    waitUntil([&] { return ::ioctl(pipe[0], FIONREAD, &held) != 0 || held >= capacity; }, std::chrono::seconds(60));
    ASSERT_EQ(held, capacity) << "the pipe never filled";

    ASSERT_EQ(::kill(run.pid(), c.signal), 0);
    // Seconds at most even in the sanitizer build; without the fix it waits for ever.
    const auto [status, err] = run.finish(20000);
    ::close(pipe[0]); // a run that did not stop now fails to write and ends
    EXPECT_EQ(status, 128 + c.signal);
    EXPECT_EQ(QString::fromUtf8(err),
              QStringLiteral("PDF を渡す途中で中断しました。受け取るコマンドには途中までしか渡っていません。\n"));
    EXPECT_EQ(folderContent(folder.path()), QStringList()) << "the document made on the way is left behind";
}

INSTANTIATE_TEST_SUITE_P(Signals, PdfCommandStalledReader,
                         ::testing::Values(InterruptCase{"ctrl_c", SIGINT}, InterruptCase{"terminated", SIGTERM},
                                           InterruptCase{"hung_up", SIGHUP}),
                         [](const ::testing::TestParamInfo<InterruptCase> &info) {
                             return std::string(info.param.name);
                         });

// On a terminal a long batch shows how far it has got, on one line rewritten in place.
TEST_F(PdfCommandTest, ALongBatchShowsProgressOnATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed for a terminal";
    const QString pdf = path(QStringLiteral("progress.pdf"));
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    const CommandRun run = runProgram(
        QStringLiteral("script"),
        {"-q", "-e", "-c", quoted(kCommand) + QStringLiteral(" --count 10 ") + quoted(pdf), "/dev/null"});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.contains(QStringLiteral("\r作成中: 1 / 20 ページ"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\r作成中: 20 / 20 ページ"))) << run.out.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 20);
}

// The command loads neither the window's toolkit nor the print dialog's: they would cost every
// run their loading and bring nothing to a PDF.
TEST_F(PdfCommandTest, NeedsNeitherWidgetsNorPrintSupport)
{
    const CommandRun run = runProgram(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), kCommand});
    ASSERT_EQ(run.exitCode, 0) << run;
    QStringList needed;
    const QRegularExpression neededLine(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    for (auto match = neededLine.globalMatch(run.out); match.hasNext();)
        needed.append(match.next().captured(1));
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Gui.so.6"))) << needed.join(u' ').toStdString();
    for (const QString &library : needed) {
        EXPECT_FALSE(library.contains(QStringLiteral("Widgets"), Qt::CaseInsensitive)) << library.toStdString();
        EXPECT_FALSE(library.contains(QStringLiteral("PrintSupport"), Qt::CaseInsensitive)) << library.toStdString();
    }
}

} // namespace
} // namespace zanomi
