// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/worksheetbatch.h"

#include <cerrno>
#include <climits>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "files/filenames.h"
#include "files/filesink.h"
#include "files/sidefile.h"
#include "files/systemerror.h"
#include "files/writeall.h"
#include "generator/randomsource.h"
#include "printersystem/pagegeometry.h"
#include "printersystem/printerpage.h"
#include "render/pagedocument.h"
#include "render/pdfpagewriter.h"
#include "render/sheet.h"
#include "worksheet/worksheet.h"

namespace zanomi {

namespace {


// The hidden name of a document being made where the file system has no unnamed files.
const QByteArray kHiddenPrefix = QByteArrayLiteral(".zanomi-pdf-");

UserError alreadyThere(const QString &fileName)
{
    return UserError(QStringLiteral("ファイル「%1」はすでにあります。上書きはしません。別の名前を指定するか、"
                                    "今のファイルを移動または削除してから、もう一度実行してください")
                         .arg(fileName));
}

} // namespace

BatchInterrupted::BatchInterrupted()
    : UserError(QStringLiteral("作成を中断しました。ファイルは作成していません"))
{
}

BatchInterrupted::BatchInterrupted(const QString &message) : UserError(message) {}

WorksheetBatch settleBatch(const BatchRequest &request)
{
    const SettledBatchSettings settled = settleBatchSettings(request);
    WorksheetBatch batch;
    WorksheetPlan &plan = batch.plan;
    plan.choices = settled.choices;
    plan.range = settled.range;
    plan.line1 = settled.line1;
    plan.line2 = settled.line2;
    batch.firstNumber = settled.firstNumber;
    batch.count = settled.count;
    batch.seed = settled.seed;
    batch.answersLast = request.answersLast;
    plan.unique = request.unique;

    batch.generatorInput = generatorInputOf(plan);
    if (const QString problem = generationProblem(batch.generatorInput); !problem.isEmpty())
        throw GenerationError(problem);
    return batch;
}

PageFrame pageFrameFrom(const std::function<int(int code)> &printerMetric, const QRect &printableArea)
{
    const PageGeometry geometry = measurePageGeometry(printerMetric);
    PaperFrame a4;
    a4.printableArea = printableArea;
    return printerPageFrame(geometry.PrintLeft, geometry.PrintTop, geometry.PrintWidth, a4);
}

PageFrame pageFrameFor(const PrinterPage &printer)
{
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
    const auto record = [&](int index) {
        // Every worksheet of a batch has its own number.
        Worksheet::make(batch.plan, std::int32_t(batch.firstNumber + index), random).layOut(document, frame);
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

// Writes the batch as one PDF document through the sink; throws what `failed` makes of the
// system's reason when a write fails (0 when the writer failed on its own). A full disk shows
// as soon as the writer's buffer cannot be written out: the run stops there instead of
// drawing the rest of a batch that can never be kept.
void writeDocument(FileSink &sink, const WorksheetBatch &batch, const PageFrame &frame, const BatchProgress &progress,
                   const std::function<UserError(int error)> &failed)
{
    const BatchProgress checkedProgress = [&](int pagesWritten, int pageCount) {
        if (sink.failed())
            throw failed(sink.error());
        return !progress || progress(pagesWritten, pageCount);
    };
    {
        PdfPageWriter writer(sink, batchTitle(batch), batch.creationTime);
        if (!writer.begin())
            throw failed(sink.error());
        writeBatch(batch, frame, writer, checkedProgress);
        if (!writer.finish())
            throw failed(sink.error());
    }
    if (!sink.flushBuffer())
        throw failed(sink.error());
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
    SideFile file;
    if (!file.create(folder, kHiddenPrefix, newFileAccess()))
        throw UserError(QStringLiteral("フォルダ「%1」にファイルを作れません（%2）。書き込みが許されたフォルダを指定してください")
                            .arg(shownFolder, systemErrorText(errno)));
    FileSink sink(file.fd());

    const auto cannotWrite = [&](int error) {
        if (error != 0)
            return UserError(QStringLiteral("PDF ファイル「%1」を最後まで書き込めませんでした（%2）。ファイルは作成していません")
                                 .arg(shown, systemErrorText(error)));
        return UserError(QStringLiteral("PDF ファイル「%1」を最後まで書き込めませんでした。"
                                        "ディスクの空きが足りないか、ファイルの大きさが上限を超えたようです。"
                                        "ファイルは作成していません")
                             .arg(shown));
    };
    writeDocument(sink, batch, frame, progress, cannotWrite);
    if (!file.sync())
        throw cannotWrite(errno);

    if (!file.takeNewName(path)) {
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
    // document or nothing, never half of one. It is made in the temporary folder as the
    // session names it (a TMPDIR that names no folder is said so).
    QByteArray folder = qgetenv("TMPDIR");
    if (folder.isEmpty())
        folder = QByteArrayLiteral("/tmp");
    const QString shownFolder = displayFileName(decodeFileName(folder));
    SideFile file;
    if (!file.create(folder, kHiddenPrefix, S_IRUSR | S_IWUSR))
        throw UserError(QStringLiteral("一時フォルダ「%1」にファイルを作れません（%2）。"
                                       "環境変数 TMPDIR で書き込めるフォルダを指定してください")
                            .arg(shownFolder, systemErrorText(errno)));
    FileSink sink(file.fd());
    const auto cannotMake = [&](int error) {
        if (error != 0)
            return UserError(QStringLiteral("一時フォルダ「%1」に PDF を最後まで書き込めませんでした（%2）。何も出力していません")
                                 .arg(shownFolder, systemErrorText(error)));
        return UserError(QStringLiteral("一時フォルダ「%1」に PDF を最後まで書き込めませんでした。"
                                        "ディスクの空きが足りないようです。何も出力していません")
                             .arg(shownFolder));
    };
    writeDocument(sink, batch, frame, progress, cannotMake);

    // A reader that stops reading (a printer queue that stalls, `| sleep`) holds the run in
    // the middle of sending; being told to stop must still end it at once. So the writing
    // asks again whether it is to go on while it waits for room in the output.
    const int pageCount = 2 * batch.count;
    const KeepWriting goOn = [&] { return !progress || progress(pageCount, pageCount); };
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file.fd(), buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw cannotMake(errno);
        if (got == 0)
            break;
        offset += got;
        const WriteResult sent = writeAll(outputFd, QByteArrayView(buffer, got), goOn);
        if (sent.stopped)
            throw BatchInterrupted(QStringLiteral("PDF を渡す途中で中断しました。受け取るコマンドには途中までしか渡っていません"));
        if (sent.error == EPIPE)
            throw UserError(QStringLiteral("PDF を受け取るコマンドが途中で終わったため、最後まで渡せませんでした"));
        if (sent.error != 0)
            throw UserError(QStringLiteral("PDF を標準出力に最後まで書き込めませんでした（%1）").arg(systemErrorText(sent.error)));
    }
}

} // namespace zanomi
