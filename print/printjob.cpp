// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/printjob.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <cups/cups.h>
#include <sys/stat.h>

#include "printer/printerchoice.h"
#include "printer/printerpage.h"
#include "printer/printersystem.h"
#include "render/pagecanvas.h"
#include "render/pdfpagewriter.h"
#include "render/sheet.h"
#include "files/filenames.h"
#include "files/sidefile.h"
#include "files/systemerror.h"
#include "files/writeall.h"
#include "widgets/errorreport.h"

namespace zanomi {

namespace {

// Qt keeps the CUPS options its print dialog chose (pages per sheet, page set, the
// "Pages" field, PPD settings) as name/value pairs in this print engine property. Its
// own CUPS engine sends them with the job; we read them to do the same.
const auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

constexpr qsizetype kWriteChunk = 64 * 1024;
// A job left without its whole document is withdrawn over a connection of its own, which
// the printer system must answer within this time: the job's own time may be all spent.
constexpr std::chrono::milliseconds kWithdrawTime{1000};

QStringList cupsOptionsOf(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.printEngine())
        return {};
    QStringList pairs = printer.printEngine()->property(kCupsOptionsKey).toStringList();
    if (pairs.size() % 2 != 0)
        pairs.removeLast();
    return pairs;
}

bool selectsPages(const QString &optionName)
{
    return optionName == u"page-ranges" || optionName == u"page-set";
}

// The paper is the program's choice (the printer's page size), never what the dialog left.
bool selectsPaper(const QString &optionName)
{
    return optionName == u"media" || optionName == u"PageSize" || optionName == u"PageRegion";
}

// CUPS page-ranges syntax: comma-separated "n", "a-b", "a-" or "-b". nullopt when the
// text cannot be read; an empty list for an empty text (no restriction).
std::optional<std::vector<std::pair<int, int>>> parsePageRanges(const QString &text)
{
    std::vector<std::pair<int, int>> ranges;
    if (text.trimmed().isEmpty())
        return ranges;
    for (const QString &rawItem : text.split(u',')) {
        const QString item = rawItem.trimmed();
        bool firstOk = true;
        bool lastOk = true;
        int first = 0;
        int last = 0;
        if (const qsizetype dash = item.indexOf(u'-'); dash >= 0) {
            const QString before = item.left(dash).trimmed();
            const QString after = item.mid(dash + 1).trimmed();
            if (before.isEmpty() && after.isEmpty())
                return std::nullopt;
            first = before.isEmpty() ? 1 : before.toInt(&firstOk);
            last = after.isEmpty() ? std::numeric_limits<int>::max() : after.toInt(&lastOk);
        } else {
            first = item.toInt(&firstOk);
            last = first;
        }
        if (!firstOk || !lastOk || first < 1 || last < first)
            return std::nullopt;
        ranges.emplace_back(first, last);
    }
    return ranges;
}

struct Options
{
    int count = 0;
    cups_option_t *list = nullptr;

    Options() = default;
    Options(const Options &) = delete;
    Options &operator=(const Options &) = delete;
    ~Options() { cupsFreeOptions(count, list); }

    void add(const char *name, const char *value)
    {
        count = cupsAddOption(name, value, count, &list);
    }
};

QString printingFailed(const QString &why, const QString &detail)
{
    return QStringLiteral("%1ため、印刷できませんでした\n（印刷システムの応答: %2）").arg(why, detail);
}

// The reason of the last failed request, in the user's words, with the printer system's
// own text for whoever looks after the printer.
UserError spoolError(const QString &queue, ipp_status_t status, const QString &detail)
{
    QString why;
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        why = QStringLiteral("プリンタ「%1」が見つからない").arg(queue);
        break;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        why = QStringLiteral("プリンタ「%1」が印刷を受け付けていない").arg(queue);
        break;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        why = QStringLiteral("印刷システム（CUPS）が応答しない");
        break;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        why = QStringLiteral("プリンタ「%1」への印刷が許可されていない").arg(queue);
        break;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        why = QStringLiteral("プリンタ「%1」が PDF の文書を受け付けない").arg(queue);
        break;
    case IPP_STATUS_ERROR_TIMEOUT:
        why = QStringLiteral("印刷システム（CUPS）の応答が時間内になかった");
        break;
    default:
        why = QStringLiteral("印刷システム（CUPS）でエラーが起きた");
        break;
    }
    return UserError(printingFailed(why, detail));
}

// The printer system's own words for a status: the answer's status-message, else the
// status's name.
QString statusText(ipp_t *answer)
{
    if (ipp_attribute_t *message = ippFindAttribute(answer, "status-message", IPP_TAG_TEXT))
        return QString::fromUtf8(ippGetString(message, 0, nullptr));
    return QString::fromUtf8(ippErrorString(ippGetStatusCode(answer)));
}

UserError cannotConnect(int error)
{
    return UserError(printingFailed(QStringLiteral("印刷システム（CUPS）に接続できない"),
                                    QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(cupsServer()),
                                                                 systemErrorText(error))));
}

// No answer came: the time ran out (before the print dialog, or while the job went out), or
// the connection broke before the printer system answered.
UserError noAnswer(const PrinterSystemConnection &connection, bool job)
{
    if (connection.gaveUp())
        return UserError(job ? printerJobSilentMessage() : printerSystemSilentMessage(false));
    const int error = connection.http() ? httpError(connection.http()) : 0;
    QString detail = QStringLiteral("返事の前に接続が閉じられました");
    if (error != 0)
        detail += QStringLiteral(" [%1]").arg(systemErrorText(error));
    return UserError(printingFailed(QStringLiteral("印刷システム（CUPS）との接続が途中で切れた"), detail));
}

// A request the client library sent itself failed with this HTTP status: no answer, or an
// HTTP error, which the library keeps as the last error.
UserError requestFailed(const PrinterSystemConnection &connection, const QString &queue, http_status_t status)
{
    if (connection.gaveUp() || status == HTTP_STATUS_ERROR || status == HTTP_STATUS_SERVICE_UNAVAILABLE)
        return noAnswer(connection, true);
    return spoolError(queue, cupsLastError(), QString::fromUtf8(cupsLastErrorString()));
}

// Asks about a queue (Get-Printer-Attributes): null when it exists, else why it cannot take a
// job; a queue that has gone is not found.
std::optional<UserError> queueProblem(PrinterSystemConnection &connection, const QString &queueName, bool job)
{
    const QByteArray queue = queueName.toUtf8();
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *answer = connection.request(request, "/");
    if (!answer)
        return noAnswer(connection, job);
    const ipp_status_t status = ippGetStatusCode(answer);
    const QString said = statusText(answer);
    ippDelete(answer);
    if (status <= IPP_STATUS_OK_CONFLICTING)
        return std::nullopt;
    return spoolError(queueName, status, said);
}

// Asks the printer system, within its time limit, what the print support is about to ask it
// without any limit for the destination (empty: none chosen, as when printing to a file): the
// queues and the default, and the PPD of the queue the print dialog shows (the destination,
// else the default, else the first queue). Throws when the printer system does not answer in
// time; when `strict`, also when it cannot be reached or has no queue left, for then the
// dialog would quietly turn to "print to file".
void askAsThePrintSupportWill(const QString &destination, bool strict)
{
    PrinterSystemConnection connection;
    if (!connection.http()) {
        if (connection.gaveUp())
            throw UserError(printerSystemSilentMessage(false));
        if (strict)
            throw cannotConnect(connection.connectError());
        return;
    }
    const PrinterDestinations destinations = printerDestinations(connection);
    if (destinations.silent)
        throw UserError(printerSystemSilentMessage(false));
    const QString selected = destination.isEmpty() ? destinations.defaultId : destination;
    const auto listed = std::ranges::find(destinations.list, selected, &PrinterDestination::id);
    const PrinterDestination *shown = listed != destinations.list.end() ? &*listed
        : destinations.list.empty()                                    ? nullptr
                                                                       : &destinations.list.front();
    if (!shown) {
        // No queue at all: in the printer system's words, why the destination cannot print.
        if (strict) {
            if (std::optional<UserError> problem = queueProblem(connection, destination.section(u'/', 0, 0), false))
                throw *problem;
        }
        return;
    }
    const QueuePpd ppd(connection, destinationName(shown->id).queue);
    if (connection.gaveUp())
        throw UserError(printerSystemSilentMessage(false));
}

// Withdraws a job that did not get its whole document, so nothing half-sent waits in the
// queue. Whether that worked changes nothing for the teacher: the job failed either way.
void withdrawJob(const QByteArray &queue, int jobId)
{
    PrinterSystemConnection connection(kWithdrawTime);
    ipp_t *request = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippDelete(connection.request(request, "/jobs/"));
}

SpoolStageHook &spoolStageHook()
{
    static SpoolStageHook hook;
    return hook;
}

void reachedStage(SpoolStage stage)
{
    if (const SpoolStageHook &hook = spoolStageHook())
        hook(stage);
}

} // namespace

std::vector<int> choosePages(const PageChoice &choice, int pageCount)
{
    int first = 1;
    int last = pageCount;
    if (!choice.allPages) {
        first = std::max(choice.fromPage, 1);
        last = std::min(choice.toPage, pageCount);
    }
    const auto ranges = parsePageRanges(choice.cupsPageRanges);
    if (!ranges)
        return {};

    // The page range and the page set count pages of the run the dialog selected, as CUPS
    // counts the pages of the document it is handed; Qt's dialog words them that way.
    std::vector<int> pages;
    for (int page = first; page <= last; ++page) {
        const int position = page - first + 1;
        const bool inRanges = ranges->empty()
            || std::any_of(ranges->begin(), ranges->end(), [position](const auto &range) {
                   return position >= range.first && position <= range.second;
               });
        const bool inSet = choice.pageSet == PageSet::All
            || (choice.pageSet == PageSet::Odd && position % 2 == 1)
            || (choice.pageSet == PageSet::Even && position % 2 == 0);
        if (inRanges && inSet)
            pages.push_back(page);
    }
    if (choice.lastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

PageChoice pageChoiceFrom(QPrinter &printer)
{
    PageChoice choice;
    if (printer.printRange() == QPrinter::PageRange) {
        choice.allPages = false;
        choice.fromPage = printer.fromPage();
        choice.toPage = printer.toPage();
    }
    const QStringList options = cupsOptionsOf(printer);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        const QString &name = options.at(i);
        const QString &value = options.at(i + 1);
        if (name == u"page-ranges")
            choice.cupsPageRanges = value;
        else if (name == u"page-set" && value == u"odd")
            choice.pageSet = PageSet::Odd;
        else if (name == u"page-set" && value == u"even")
            choice.pageSet = PageSet::Even;
    }
    choice.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    return choice;
}

SpoolRequest spoolRequestFrom(QPrinter &printer, const QString &title)
{
    SpoolRequest request;
    request.destination = printer.printerName();
    request.title = title;
    auto &options = request.options;

    // The paper twice: by its common name for the printer system ("A4"), and by the printer's
    // own name for it in its description, which picks the tray and the printable area.
    const QPageSize paper = printer.pageLayout().pageSize();
    const QString media = paper.id() == QPageSize::Custom ? paper.key() : QPageSize::key(paper.id());
    if (!media.isEmpty())
        options.emplace_back("media", media.toUtf8());
    if (!paper.key().isEmpty())
        options.emplace_back("PageSize", paper.key().toUtf8());
    const int copies = printer.copyCount();
    if (copies > 1) {
        options.emplace_back("copies", QByteArray::number(copies));
        options.emplace_back("Collate", printer.collateCopies() ? "True" : "False");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    const QStringList cupsOptions = cupsOptionsOf(printer);
    for (qsizetype i = 0; i + 1 < cupsOptions.size(); i += 2) {
        if (!selectsPages(cupsOptions.at(i)) && !selectsPaper(cupsOptions.at(i)))
            options.emplace_back(cupsOptions.at(i).toUtf8(), cupsOptions.at(i + 1).toUtf8());
    }
    return request;
}

QByteArray renderPdf(const std::vector<const RecordedPage *> &pages, const QString &title)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        PdfPageWriter writer(buffer, title);
        if (!writer.begin())
            throw UserError(QStringLiteral("印刷する文書を作れないため、印刷できませんでした"));
        for (const RecordedPage *page : pages)
            writer.addPage(*page);
        if (!writer.finish())
            throw UserError(QStringLiteral("印刷する文書を作れないため、印刷できませんでした"));
    }
    return data;
}

SpoolStageHook setSpoolStageHook(SpoolStageHook hook)
{
    return std::exchange(spoolStageHook(), std::move(hook));
}

void checkPrinterSystem(const QString &destination)
{
    askAsThePrintSupportWill(destination, !destination.isEmpty());
}

void checkPrinterSystemAnswers(const QString &destination)
{
    askAsThePrintSupportWill(destination, false);
}

namespace {

// Creates the job (Create-Job) with the options given; returns its id.
int createJob(PrinterSystemConnection &connection, const QString &queueName, const QByteArray &title,
              const Options &options)
{
    const QByteArray queue = queueName.toUtf8();
    ipp_t *request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    cupsEncodeOptions2(request, options.count, options.list, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, options.count, options.list, IPP_TAG_JOB);
    ipp_t *answer = connection.request(request, queueResource(queue).constData());
    if (!answer)
        throw noAnswer(connection, true);
    const ipp_status_t status = ippGetStatusCode(answer);
    ipp_attribute_t *id = ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER);
    const int jobId = id ? ippGetInteger(id, 0) : 0;
    const QString said = statusText(answer);
    ippDelete(answer);
    if (status > IPP_STATUS_OK_CONFLICTING || jobId <= 0)
        throw spoolError(queueName, status > IPP_STATUS_OK_CONFLICTING ? status : IPP_STATUS_ERROR_INTERNAL, said);
    return jobId;
}

// Sends the job's one document and reads the printer system's answer to it; throws unless
// the printer system took it whole.
void sendDocument(PrinterSystemConnection &connection, const QString &queueName, int jobId, const QByteArray &title,
                  const QByteArray &pdf)
{
    const QByteArray queue = queueName.toUtf8();
    http_t *http = connection.http();
    if (!connection.ready())
        throw noAnswer(connection, true);
    const http_status_t started = cupsStartDocument(http, queue.constData(), jobId, title.constData(), CUPS_FORMAT_PDF, 1);
    if (started != HTTP_STATUS_CONTINUE)
        throw requestFailed(connection, queueName, started);
    for (qsizetype offset = 0; offset < pdf.size(); offset += kWriteChunk) {
        const qsizetype length = std::min(kWriteChunk, pdf.size() - offset);
        if (!connection.ready())
            throw noAnswer(connection, true);
        const http_status_t status = cupsWriteRequestData(http, pdf.constData() + offset, size_t(length));
        if (status == HTTP_STATUS_OK)
            break; // the printer system answered before the end; its answer says how it went
        if (status != HTTP_STATUS_CONTINUE)
            throw requestFailed(connection, queueName, status);
        reachedStage(SpoolStage::DocumentPieceSent);
    }
    // Read here rather than by cupsFinishDocument(), which reports the status of the previous
    // request when the printer system goes away before it answers: the job would count as
    // printed although its document never arrived. No answer is a failure.
    ipp_t *answer = connection.ready() ? cupsGetResponse(http, queueResource(queue).constData()) : nullptr;
    if (!answer || connection.gaveUp()) {
        ippDelete(answer);
        throw noAnswer(connection, true);
    }
    const ipp_status_t status = ippGetStatusCode(answer);
    const QString said = statusText(answer);
    ippDelete(answer);
    if (status > IPP_STATUS_OK_CONFLICTING)
        throw spoolError(queueName, status, said);
}

// Why the printer is stopped, so that a job it took waits in its queue: the printer system's
// words; empty when it is not stopped, or when that could not be learnt in time (the job
// was taken all the same).
QString whyPrinterStopped(PrinterSystemConnection &connection, const QString &queueName)
{
    const QByteArray queue = queueName.toUtf8();
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).constData());
    static const char *const attributes[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, attributes);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *answer = connection.request(request, "/");
    if (!answer)
        return {};
    QString why;
    ipp_attribute_t *state = ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
        if (ipp_attribute_t *message = ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT))
            why = QString::fromUtf8(ippGetString(message, 0, nullptr));
        if (why.isEmpty()) {
            QStringList reasons;
            if (ipp_attribute_t *keywords = ippFindAttribute(answer, "printer-state-reasons", IPP_TAG_KEYWORD)) {
                for (int i = 0; i < ippGetCount(keywords); ++i)
                    reasons << QString::fromUtf8(ippGetString(keywords, i, nullptr));
            }
            why = reasons.isEmpty() ? QStringLiteral("stopped") : reasons.join(QStringLiteral(", "));
        }
    }
    ippDelete(answer);
    return why;
}

} // namespace

QString jobWaitsMessage(const QString &destination, const QString &why)
{
    return QStringLiteral("印刷システムは印刷を受け付けましたが、プリンタ「%1」が停止しているため、まだ印刷されていません。"
                          "プリンタを再開すると印刷されます\n（印刷システムの応答: %2）")
        .arg(destination, why);
}

SubmittedJob submitPdf(const SpoolRequest &request, const QByteArray &pdf)
{
    // A destination may name an instance ("queue/instance"): the job goes to the queue,
    // with the instance's saved options under the ones chosen now.
    const QString queueName = request.destination.section(u'/', 0, 0);
    if (queueName.isEmpty())
        throw UserError(QStringLiteral("印刷先のプリンタが選ばれていないため、印刷できませんでした"));
    PrinterSystemConnection connection(kPrinterJobAnswerTime);
    if (!connection.http()) {
        if (connection.gaveUp())
            throw UserError(printerJobSilentMessage());
        throw cannotConnect(connection.connectError());
    }
    // Asking for the queue first tells a missing queue apart: Create-Job on a queue that is
    // gone fails with a bare internal error.
    if (std::optional<UserError> problem = queueProblem(connection, queueName, true))
        throw *problem;
    Options options;
    for (const auto &[name, value] : savedPrinterOptions(request.destination))
        options.add(name.constData(), value.constData());
    for (const auto &[name, value] : request.options)
        options.add(name.constData(), value.constData());

    const QByteArray title = request.title.toUtf8();
    const int jobId = createJob(connection, queueName, title, options);
    reachedStage(SpoolStage::JobCreated);
    // From here a failure leaves a job without its document; it is withdrawn so that nothing
    // half-sent waits in the queue, and the error of the failed step is kept.
    try {
        sendDocument(connection, queueName, jobId, title, pdf);
    } catch (const UserError &) {
        withdrawJob(queueName.toUtf8(), jobId);
        throw;
    }
    // Taken: the pages count as printed, the more so as a stopped printer prints them once it
    // is resumed; but the teacher waiting at it is told.
    return {jobId, whyPrinterStopped(connection, queueName)};
}

namespace {

QString cannotSave(const QString &shown, int error)
{
    return QStringLiteral("ファイル「%1」に書き込めないため、印刷できませんでした\n（%2）").arg(shown, systemErrorText(error));
}

} // namespace

void savePdf(const QString &fileName, const QByteArray &pdf)
{
    const QString shown = displayFileName(fileName);
    QByteArray path = encodeFileName(fileName);
    if (path.isEmpty())
        throw UserError(QStringLiteral("保存先のファイルが選ばれていないため、印刷できませんでした"));

    // Only a file may be replaced: a folder, a device or a pipe under that name stays as it is.
    // A link to a file writes the file it points to.
    struct stat status = {};
    mode_t mode = 0666;
    if (::stat(path.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw UserError(QStringLiteral("「%1」はフォルダのため、印刷できませんでした。保存するファイルの名前を指定してください")
                                .arg(shown));
        if (!S_ISREG(status.st_mode))
            throw UserError(QStringLiteral("「%1」はファイルではない（装置や名前付きパイプなどの）ため、印刷できませんでした。"
                                           "保存するファイルの名前を指定してください")
                                .arg(shown));
        mode = status.st_mode & 07777;
        if (char *target = ::realpath(path.constData(), nullptr)) {
            path = target;
            std::free(target);
        }
    } else if (errno != ENOENT) {
        throw UserError(cannotSave(shown, errno));
    } else {
        mode = newFileAccess();
    }

    // Written beside its place under a name of its own, on the disk before it takes the
    // file's name: a full disk or a failure on the way leaves the file as it was.
    SideFile side;
    if (!side.create(folderOf(path), QByteArrayLiteral(".zanomi-print-"), mode, SideFile::Naming::Hidden))
        throw UserError(cannotSave(shown, errno));
    if (const WriteResult written = writeAll(side.fd(), pdf); !written)
        throw UserError(cannotSave(shown, written.error));
    if (!side.sync() || !side.replace(path))
        throw UserError(cannotSave(shown, errno));
}

} // namespace zanomi
