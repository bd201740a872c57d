// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/worksheetbatch.h"

#include <cerrno>
#include <climits>
#include <limits>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "generator/randomsource.h"
#include "printer/pagegeometry.h"
#include "printer/printerpage.h"
#include "render/pagedocument.h"
#include "render/pagesurface.h"
#include "render/pdfpagewriter.h"
#include "render/sheet.h"
#include "render/worksheetfigures.h"
#include "files/filenames.h"
#include "rules/linetext.h"
#include "rules/numberconversion.h"
#include "rules/shiftjis.h"
#include "files/systemerror.h"

namespace zanomi {

namespace {

constexpr int kNoPrinterMargin = 50; // 5 mm

// A typed question line: one line of text, its control characters as the window's question
// field takes them (rules/linetext.h), no longer than that field takes. A longer line would
// have to be condensed past easy reading to fit the printable area.
QString checkedQuestionLine(const QString &typed, int lineNumber)
{
    const QString line = lineText(typed);
    if (shiftJisByteCount(line) > kQuestionLineBytes)
        throw UserError(QStringLiteral("問題文の%1行目が長すぎます（全角%2文字、半角%3文字まで）")
                            .arg(lineNumber)
                            .arg(kQuestionLineBytes / 2)
                            .arg(kQuestionLineBytes));
    return line;
}

int checkedCount(const QString &countText)
{
    const std::int32_t count = toInt32(countText);
    if (count < 1 || count > kMaxBatchCount)
        throw UserError(QStringLiteral("枚数は 1 から %1 までで指定してください（%2 は指定できません）")
                            .arg(kMaxBatchCount)
                            .arg(count));
    return count;
}

// Decimal digits only: a seed is a label to write down and type again, so "+5", " 5" or
// "0x5" are refused rather than read as some other spelling of a number. Full-width digits
// are the same digits typed with the input method on.
std::uint64_t checkedSeed(const QString &seedText)
{
    bool ok = !seedText.isEmpty();
    QString digits;
    for (const QChar c : seedText) {
        const std::optional<int> digit = decimalDigitValue(c);
        ok = ok && digit.has_value();
        if (digit)
            digits.append(QChar(u'0' + *digit));
    }
    const std::uint64_t seed = ok ? digits.toULongLong(&ok, 10) : 0;
    if (!ok)
        throw UserError(QStringLiteral("乱数の種 '%1' は 0 から %2 までの整数で指定してください")
                            .arg(seedText)
                            .arg(std::numeric_limits<std::uint64_t>::max()));
    return seed;
}

UserError alreadyThere(const QString &fileName)
{
    return UserError(QStringLiteral("ファイル「%1」はすでにあります。上書きはしないので、別の名前を指定するか、"
                                    "今のファイルを移すか消してからもう一度作ってください")
                         .arg(fileName));
}

} // namespace

BatchInterrupted::BatchInterrupted()
    : UserError(QStringLiteral("作成を中断しました。ファイルは書き込まれていません"))
{
}

BatchInterrupted::BatchInterrupted(const QString &message) : UserError(message) {}

WorksheetBatch settleBatch(const BatchRequest &request)
{
    WorksheetBatch batch;
    batch.choices = request.choices;
    batch.answersLast = request.answersLast;
    batch.unique = request.unique;

    const SettledQuestion settled = settleQuestion(request.choices.operation, request.choices.polygonKind,
                                                   request.choices.numberKind,
                                                   {request.minText, request.maxText});
    batch.range = settled.range;
    batch.line1 = request.line1 ? checkedQuestionLine(*request.line1, 1) : settled.line1;
    batch.line2 = request.line2 ? checkedQuestionLine(*request.line2, 2) : settled.line2;
    batch.choices.placement = allowedPlacement(request.choices.numberKind, request.choices.placement);

    batch.firstNumber = toInt32(request.firstNumberText);
    batch.count = checkedCount(request.countText);
    const std::int64_t lastNumber = std::int64_t(batch.firstNumber) + batch.count - 1;
    if (lastNumber > std::numeric_limits<std::int32_t>::max())
        throw UserError(QStringLiteral("問題番号 %1 から %2 枚では、最後の番号が %3 を超えます")
                            .arg(batch.firstNumber)
                            .arg(batch.count)
                            .arg(std::numeric_limits<std::int32_t>::max()));
    if (request.seedText)
        batch.seed = checkedSeed(*request.seedText);

    batch.generatorInput = generatorInputFor(batch.choices.polygonKind, batch.range.minText,
                                             batch.range.maxText, batch.choices.numberKind,
                                             batch.choices.placement);
    batch.generatorInput.operation = batch.choices.operation;
    batch.generatorInput.singleAnswer = batch.unique;
    batch.generatorInput.hint = batch.choices.hint;
    if (const QString problem = generationProblem(batch.generatorInput); !problem.isEmpty())
        throw GenerationError(problem);
    return batch;
}

PageFrame marginFrame()
{
    PageFrame frame;
    frame.anchors = {kNoPrinterMargin, kNoPrinterMargin, kSheetWidth - 2 * kNoPrinterMargin};
    frame.printableArea = QRect(kNoPrinterMargin, kNoPrinterMargin, kSheetWidth - 2 * kNoPrinterMargin,
                                kSheetHeight - 2 * kNoPrinterMargin);
    return frame;
}

PageFrame pageFrameFrom(const std::function<int(int code)> &printerMetric, const QRect &printableArea)
{
    const PageGeometry geometry = measurePageGeometry(printerMetric);
    if (geometry.PrintWidth <= 0)
        return marginFrame();
    PageFrame frame;
    frame.anchors = headerAnchorsFor(geometry.PrintLeft, geometry.PrintTop, geometry.PrintWidth);
    frame.printableArea = printableArea;
    return frame;
}

PageFrame pageFrameFor(const PrinterPage &printer)
{
    if (!printer.hasPrinter())
        return marginFrame();
    return pageFrameFrom([&printer](int code) { return printer.PrinterMetric(code); },
                         printer.printableArea());
}

void writeBatch(const WorksheetBatch &batch, const PageFrame &frame, PdfPageWriter &writer,
                const BatchProgress &progress)
{
    RandomSource random;
    if (batch.seed)
        random.seed(*batch.seed);
    else
        random.seedFromClock();

    PageDocument document;
    ProblemSet problems{};
    WorksheetFigures figures;
    FigureChoices choices;
    choices.polygonKind = batch.choices.polygonKind;
    choices.operation = batch.choices.operation;
    choices.hint = batch.choices.hint;
    choices.hintFixesAnswer = batch.unique;

    WorksheetSteps steps;
    steps.generate = [&] {
        generateProblemSet(problems, batch.generatorInput, random);
        figures.newPuzzles();
    };
    steps.drawFigure = [&](PageSurface &surface, int slot, FigureForm form) {
        figures.draw(surface, slot, form, slotPlace(slot), choices, problems,
                     batch.generatorInput.vertexCount, random);
    };

    HeaderContent content;
    content.line1 = batch.line1;
    content.line2 = batch.line2;
    content.showDateLine = batch.choices.dateLine == DateLine::Shown;
    const auto record = [&](int index) {
        // Every worksheet of a batch has its own number; what the document makes of it
        // after the answer sheet is of no use to a file.
        WorksheetNumber number(std::int32_t(batch.firstNumber + index));
        recordWorksheet(document, frame, content, number, steps);
    };

    const int pageCount = 2 * batch.count;
    int written = 0;
    const auto write = [&](FigureForm form) {
        writer.addPage(document.pages().at(size_t(form)));
        ++written;
        if (progress && !progress(written, pageCount))
            throw BatchInterrupted();
    };

    if (!batch.answersLast) {
        for (int index = 0; index < batch.count; ++index) {
            record(index);
            write(FigureForm::Question);
            write(FigureForm::Answer);
        }
        return;
    }
    // Keeping every answer sheet until the question sheets are done would grow with the
    // count. The same random state records the same worksheets again, hints included, so the
    // second pass keeps only its answer sheets.
    const RandomSource start = random;
    for (int index = 0; index < batch.count; ++index) {
        record(index);
        write(FigureForm::Question);
    }
    random = start;
    for (int index = 0; index < batch.count; ++index) {
        record(index);
        write(FigureForm::Answer);
    }
}

QString batchTitle(const WorksheetBatch &batch)
{
    QString title = QStringLiteral("Zanomi ") + worksheetNumberText(batch.firstNumber);
    if (batch.count > 1)
        title += QChar(u'～') + QString::number(batch.lastNumber());
    return title;
}

namespace {

// The document on its way to the disk: written through a buffer onto a file descriptor, with
// the system's reason kept when a write fails (a full disk, a size limit), so that the
// teacher is told it in words.
class FileSink : public QIODevice
{
public:
    explicit FileSink(int fd) : m_fd(fd) { open(QIODevice::WriteOnly); }
    ~FileSink() override { QIODevice::close(); }

    bool failed() const { return m_error != 0; }
    int error() const { return m_error; }

    // Writes out what is buffered; false once any write has failed.
    bool flushBuffer()
    {
        qsizetype done = 0;
        while (m_error == 0 && done < m_buffer.size()) {
            const ssize_t written = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                m_error = written < 0 ? errno : ENOSPC;
            else
                done += written;
        }
        m_buffer.clear();
        return m_error == 0;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_error != 0)
            return -1;
        m_buffer.append(data, length);
        if (m_buffer.size() >= kBufferSize && !flushBuffer())
            return -1;
        return length;
    }

private:
    static constexpr qsizetype kBufferSize = 256 * 1024;
    int m_fd;
    int m_error = 0;
    QByteArray m_buffer;
};

// The file being made: unnamed (or under a hidden name of its own where the file system has
// no unnamed files) until it is complete; whatever is left unfinished goes again.
class NewFile
{
public:
    NewFile() = default;
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;
    ~NewFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!temporaryPath.isEmpty())
            ::unlink(temporaryPath.constData());
    }

    // Opens an unnamed file in the folder; errno is kept when that is impossible.
    bool create(const QByteArray &folder)
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666 & ~mask);
        if (fd >= 0)
            return true;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
        QByteArray pattern = folder + "/.zanomi-pdf-XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        temporaryPath = pattern;
        // A temporary file is private to its owner; the PDF gets the access of any new file.
        ::fchmod(fd, 0666 & ~mask);
        return true;
    }

    // Gives the file its name; never replaces anything there. errno is kept on failure.
    bool giveName(const QByteArray &path)
    {
        if (temporaryPath.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0;
        }
        if (::link(temporaryPath.constData(), path.constData()) != 0)
            return false;
        ::unlink(temporaryPath.constData());
        temporaryPath.clear();
        return true;
    }

    int fd = -1;
    QByteArray temporaryPath;
};

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

} // namespace

void saveBatch(const QString &fileName, const WorksheetBatch &batch, const PageFrame &frame,
               const BatchProgress &progress)
{
    if (fileName.isEmpty())
        throw UserError(QStringLiteral("作る PDF ファイルの名前を指定してください"));
    // The name is used as the bytes it was given in; the teacher sees it as text.
    const QByteArray path = encodeFileName(fileName);
    const QString shown = displayFileName(fileName);
    struct stat status = {};
    if (::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        throw UserError(QStringLiteral("「%1」はフォルダです。作る PDF ファイルの名前を指定してください")
                            .arg(shown));
    const QByteArray folder = folderOf(path);
    const QString shownFolder = QDir::toNativeSeparators(QFileInfo(shown).absolutePath());
    if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw UserError(QStringLiteral("フォルダ「%1」がありません。PDF ファイルを置くフォルダを確かめてください")
                            .arg(shownFolder));
    // Everything that can be asked about the name is asked before anything is made, so that a
    // long batch does not run only to be thrown away at the end; giving the file its name
    // asks again.
    const qsizetype baseLength = path.size() - path.lastIndexOf('/') - 1;
    const long longestName = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (longestName > 0 && baseLength > longestName)
        throw UserError(QStringLiteral("PDF ファイルの名前「%1」が長すぎます（このフォルダではファイル名は %2 バイトまで）。"
                                       "短い名前を指定してください")
                            .arg(shown)
                            .arg(longestName));
    if (path.size() >= PATH_MAX)
        throw UserError(QStringLiteral("PDF ファイルの名前「%1」が長すぎます（フォルダも含めて %2 バイトまで）。"
                                       "短い名前を指定してください")
                            .arg(shown)
                            .arg(PATH_MAX - 1));
    if (::lstat(path.constData(), &status) == 0)
        throw alreadyThere(shown);
    // Only "not there" leaves the name free; anything else the system says stands in the way.
    if (errno != ENOENT)
        throw UserError(QStringLiteral("PDF ファイル「%1」を作れません（%2）").arg(shown, systemErrorText(errno)));

    // The document is written beside its final place as a file without a name (one that
    // vanishes with the process) and takes the file's name only once it is complete and on
    // the disk. Until then the name stays free; an interrupted or failed run leaves nothing
    // behind.
    NewFile file;
    if (!file.create(folder))
        throw UserError(QStringLiteral("フォルダ「%1」にファイルを作れません（%2）。書き込みが許されたフォルダを指定してください")
                            .arg(shownFolder, systemErrorText(errno)));
    FileSink sink(file.fd);

    const auto cannotWrite = [&](int error) {
        if (error != 0)
            return UserError(QStringLiteral("PDF ファイル「%1」を最後まで書き込めませんでした（%2）。ファイルは作っていません")
                                 .arg(shown, systemErrorText(error)));
        return UserError(QStringLiteral("PDF ファイル「%1」を最後まで書き込めませんでした。"
                                        "ディスクの空きが足りないか、ファイルの大きさが上限を超えたようです。"
                                        "ファイルは作っていません")
                             .arg(shown));
    };
    // A full disk shows as soon as the writer's buffer cannot be written out; the run stops
    // there instead of drawing the rest of a batch that can never be kept.
    const BatchProgress checkedProgress = [&](int pagesWritten, int pageCount) {
        if (sink.failed())
            throw cannotWrite(sink.error());
        return !progress || progress(pagesWritten, pageCount);
    };

    {
        PdfPageWriter writer(sink, batchTitle(batch));
        if (!writer.begin())
            throw cannotWrite(sink.error());
        writeBatch(batch, frame, writer, checkedProgress);
        if (!writer.finish())
            throw cannotWrite(sink.error());
    }
    if (!sink.flushBuffer())
        throw cannotWrite(sink.error());
    if (::fsync(file.fd) != 0)
        throw cannotWrite(errno);

    if (!file.giveName(path)) {
        const int error = errno;
        // Made by someone else while this run was busy: theirs is kept.
        if (error == EEXIST)
            throw alreadyThere(shown);
        throw UserError(QStringLiteral("PDF ファイル「%1」を作れませんでした（%2）").arg(shown, systemErrorText(error)));
    }
}

void sendBatch(int outputFd, const WorksheetBatch &batch, const PageFrame &frame,
               const BatchProgress &progress)
{
    // Made in full before a byte goes out: a printer reading from a pipe gets the whole
    // document or nothing, never half of one.
    const QString folder = QDir::tempPath();
    QTemporaryFile file(folder + QStringLiteral("/zanomi-pdf-XXXXXX"));
    if (!file.open())
        throw UserError(QStringLiteral("一時フォルダ「%1」にファイルを作れません（%2）。"
                                       "環境変数 TMPDIR で書き込めるフォルダを指定してください")
                            .arg(QDir::toNativeSeparators(folder), file.errorString()));
    const auto cannotMake = [&] {
        return UserError(QStringLiteral("一時フォルダ「%1」に PDF を最後まで書き込めませんでした。"
                                        "ディスクの空きが足りないようです。何も出力していません")
                             .arg(QDir::toNativeSeparators(folder)));
    };
    const BatchProgress checkedProgress = [&](int pagesWritten, int pageCount) {
        if (file.error() != QFileDevice::NoError)
            throw cannotMake();
        return !progress || progress(pagesWritten, pageCount);
    };
    {
        PdfPageWriter writer(file, batchTitle(batch));
        if (!writer.begin())
            throw cannotMake();
        writeBatch(batch, frame, writer, checkedProgress);
        if (!writer.finish())
            throw cannotMake();
    }
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.seek(0))
        throw cannotMake();

    // A reader that stops reading (a printer queue that stalls, `| sleep`) holds the run in
    // the middle of sending; being told to stop must still end it at once. So the run waits
    // for room in the output a bounded while at a time and writes no more than there is room
    // for, and asks again whether it is to go on after every wait and every interrupted write.
    const int pageCount = 2 * batch.count;
    const auto goOn = [&] {
        if (progress && !progress(pageCount, pageCount))
            throw BatchInterrupted(QStringLiteral("PDF を渡す途中で中断しました。受け取るコマンドには途中までしか渡っていません"));
    };
    // Only a file on a disk always takes what is written; a pipe, a socket or a device may
    // keep the writer waiting.
    struct stat output = {};
    const bool waitsForReader = ::fstat(outputFd, &output) != 0 || !(S_ISREG(output.st_mode) || S_ISBLK(output.st_mode));
    constexpr int kStopCheckMs = 100;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0)
            throw cannotMake();
        if (got == 0)
            break;
        for (qint64 sent = 0; sent < got;) {
            goOn();
            size_t length = size_t(got - sent);
            if (waitsForReader) {
                pollfd room{outputFd, POLLOUT, 0};
                if (::poll(&room, 1, kStopCheckMs) <= 0)
                    continue; // no room yet, or a signal: ask again
                // Room for at least this much never blocks the write (a pipe's promise).
                length = std::min<size_t>(length, PIPE_BUF);
            }
            const ssize_t n = ::write(outputFd, buffer + sent, length);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : EIO;
                if (error == EPIPE)
                    throw UserError(QStringLiteral("PDF を受け取るコマンドが途中で終わったため、最後まで渡せませんでした"));
                throw UserError(QStringLiteral("PDF を標準出力に最後まで書き込めませんでした（%1）")
                                    .arg(error == ENOSPC ? QStringLiteral("ディスクの空きが足りません")
                                                         : systemErrorText(error)));
            }
            sent += n;
        }
    }
}

} // namespace zanomi
