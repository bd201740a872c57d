// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/pdfcommand.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <new>

#include <sys/ioctl.h>
#include <unistd.h>

#include "pdf/pdfoptions.h"
#include "pdf/worksheetbatch.h"
#include "printersystem/printerpage.h"
#include "render/fontsetup.h"
#include "rules/usererror.h"

namespace zanomi {

namespace {

// Batches from this many worksheets on show how far they have got.
constexpr int kProgressFromCount = 10;

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void stopRequested(int signal)
{
    g_stopSignal = signal;
}

// A message as the command writes it: its first line (what went wrong, and what to do) ends
// with "。" as a Japanese sentence does; the lines after it, the system's own words in
// brackets, stay as they are.
QString commandSentence(const QString &message)
{
    const qsizetype lineEnd = message.indexOf(u'\n');
    QString first = message.left(lineEnd < 0 ? message.size() : lineEnd);
    while (first.endsWith(u' ') || first.endsWith(u'.'))
        first.chop(1);
    if (!first.isEmpty() && !first.endsWith(u'。') && !first.endsWith(u'！') && !first.endsWith(u'？'))
        first += u'。';
    return lineEnd < 0 ? first : first + message.mid(lineEnd);
}

// A refusal on standard error, in the words the window would show.
void reportRefusal(const QString &message)
{
    writeError(commandSentence(message));
}

void reportUsage(const QString &message)
{
    writeError(commandSentence(message));
    writeError(QStringLiteral("使い方は zanomi-pdf --help で確認できます。"));
}

// Lines at most this many columns wide: the terminal's width, 80 when not on a terminal.
int helpWidth()
{
    winsize size{};
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// One line on the terminal that shows how far a long batch has got; silent when standard
// error goes to a file or a pipe, where a line rewritten in place would only be noise. The
// line is ended when the object goes, however the run ends, so that whatever follows (the
// reason a run failed) starts on a line of its own.
class ProgressLine
{
public:
    explicit ProgressLine(const WorksheetBatch &batch)
        : m_shown(batch.count >= kProgressFromCount && isatty(STDERR_FILENO))
    {
    }
    ~ProgressLine()
    {
        if (m_open)
            writeError(QString());
    }
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    bool operator()(int pagesWritten, int pageCount)
    {
        // Asked again while the finished document waits for its reader: nothing new to show.
        if (m_shown && pagesWritten != m_pagesShown) {
            m_pagesShown = pagesWritten;
            writeText(QStringLiteral("\r作成中: %1 / %2 ページ").arg(pagesWritten).arg(pageCount), stderr);
            m_open = true;
        }
        return g_stopSignal == 0;
    }

private:
    bool m_shown;
    bool m_open = false;
    int m_pagesShown = -1;
};

void stopOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = stopRequested;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // A file grown past the size limit of the session (ulimit -f) then fails to write like a
    // full disk, and is reported, instead of the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader of standard output that ends early is reported the same way, with a message.
    std::signal(SIGPIPE, SIG_IGN);
}

// Writes the batch to the file or standard output. Throws what the batch throws.
void writeWorksheets(const QString &fileName, const BatchRequest &request)
{
    WorksheetBatch batch = settleBatch(request);
    // Reproducible output: a SOURCE_DATE_EPOCH that is no date is refused like a setting.
    batch.creationTime = sourceDateEpoch();
    // Without a face for the sheet's text every character would come out as a box.
    if (const QString problem = missingFontProblem(); !problem.isEmpty())
        throw UserError(problem);
    const PrinterPage printer;
    if (printer.printerSystemSilent())
        writeError(QStringLiteral("印刷システム（CUPS）が応答しないため、プリンタがない場合と同じく、"
                                  "用紙の周りに 5 mm の余白を取って作ります。"));
    else if (!printer.printerSystemRefusal().isEmpty())
        writeError(QStringLiteral("印刷システム（CUPS）がプリンタの一覧を返さなかったため、プリンタがない場合と同じく、"
                                  "用紙の周りに 5 mm の余白を取って作ります。\n")
                   + printer.printerSystemRefusal());
    const PageFrame frame = pageFrameFor(printer);
    ProgressLine progress(batch);
    stopOnSignals();
    const BatchProgress showProgress = [&](int written, int total) {
        handBackPageMemory(written);
        return progress(written, total);
    };
    if (fileName == kStandardOutput)
        sendBatch(STDOUT_FILENO, batch, frame, showProgress);
    else
        saveBatch(fileName, batch, frame, showProgress);
}

} // namespace

int refuseToRun(const QString &message)
{
    reportRefusal(message);
    return kExitRefused;
}

int runPdfCommand(const CommandStart &start)
{
    CommandLine line;
    try {
        line = readCommandLine(start.arguments);
    } catch (const UsageError &error) {
        reportUsage(error.message());
        return kExitUsage;
    } catch (const UserError &error) {
        reportRefusal(QString::fromUtf8(error.what()));
        return kExitRefused;
    }
    switch (line.asked) {
    case CommandLine::Asked::Help:
        writeText(helpText(helpWidth()), stdout);
        return 0;
    case CommandLine::Asked::Version:
        writeText(versionText(), stdout);
        return 0;
    case CommandLine::Asked::Worksheets:
        break;
    }

    if (line.fileName == kStandardOutput) {
        // With standard output closed, the first file the program opened would have taken its
        // place (see reserveStandardStreams()).
        if (start.outputClosed)
            return refuseToRun(QStringLiteral("標準出力が閉じられているため、PDF を書き出せません。"
                                              "ファイル名を指定するか、出力先を開いてから実行してください（zanomi-pdf - > 問題.pdf）"));
        // A PDF on the terminal would only fill the screen with unreadable bytes.
        if (isatty(STDOUT_FILENO))
            return refuseToRun(QStringLiteral("PDF は端末には書き出しません。ファイルにリダイレクトするか（zanomi-pdf - > 問題.pdf）、"
                                              "パイプで次のコマンドに渡してください（zanomi-pdf - | lp）"));
    }

    // The progress line of a long batch is ended before any of these messages.
    try {
        writeWorksheets(line.fileName, line.request);
        return 0;
    } catch (const BatchInterrupted &error) {
        reportRefusal(QString::fromUtf8(error.what()));
        return 128 + int(g_stopSignal);
    } catch (const std::bad_alloc &) {
        return refuseToRun(QStringLiteral("メモリが不足しています"));
    } catch (const std::exception &error) {
        return refuseToRun(QString::fromUtf8(error.what()));
    }
}

} // namespace zanomi
