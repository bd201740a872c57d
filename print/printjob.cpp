// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/printjob.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "printer/printersystem.h"
#include "render/pagecanvas.h"
#include "render/pdfpagewriter.h"
#include "render/sheet.h"
#include "rules/filenames.h"
#include "rules/systemerror.h"
#include "widgets/errorreport.h"

namespace zanomi {

namespace {

// Qt keeps the CUPS options its print dialog chose (pages per sheet, page set, the
// "Pages" field, PPD settings) as name/value pairs in this print engine property. Its
// own CUPS engine sends them with the job; we read them to do the same.
const auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// How long the printer system may keep us waiting for one answer while a job goes out; the
// print button runs on the window thread, so a scheduler that hangs must not hang the
// program with it.
constexpr double kSpoolTimeoutSeconds = 5.0;
constexpr int kConnectTimeoutMs = 3000;
constexpr qsizetype kWriteChunk = 64 * 1024;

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

struct HttpClose
{
    void operator()(http_t *http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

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

UserError lastSpoolError(const QString &queue)
{
    return spoolError(queue, cupsLastError(), QString::fromUtf8(cupsLastErrorString()));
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

// Records that the printer system kept a request waiting too long.
int giveUpWaiting(http_t *, void *timedOut)
{
    *static_cast<bool *>(timedOut) = true;
    return 0;
}

Connection connectToScheduler(bool &timedOut)
{
    Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                 1, kConnectTimeoutMs, nullptr));
    if (!http) {
        const int error = errno;
        if (error == ETIMEDOUT)
            throw UserError(printerSystemSilentMessage(false));
        throw UserError(printingFailed(QStringLiteral("印刷システム（CUPS）に接続できない"),
                                       QStringLiteral("%1: %2").arg(
                                           QString::fromLocal8Bit(cupsServer()),
                                           QString::fromLocal8Bit(std::strerror(error)))));
    }
    httpSetTimeout(http.get(), kSpoolTimeoutSeconds, giveUpWaiting, &timedOut);
    return http;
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
    const QString queueName = destination.section(u'/', 0, 0);
    if (queueName.isEmpty())
        return;
    const PrinterSystemConnection connection;
    const auto silent = [&connection] {
        if (connection.gaveUp())
            throw UserError(printerSystemSilentMessage(false));
    };
    silent();
    if (!connection.http()) {
        throw UserError(printingFailed(QStringLiteral("印刷システム（CUPS）に接続できない"),
                                       QStringLiteral("%1: %2").arg(
                                           QString::fromLocal8Bit(cupsServer()),
                                           QString::fromLocal8Bit(std::strerror(connection.connectError())))));
    }
    const QByteArray queue = queueName.toUtf8();
    if (cups_dest_t *dest = cupsGetNamedDest(connection.http(), queue.constData(), nullptr)) {
        cupsFreeDests(1, dest);
        return;
    }
    silent();
    const UserError missing = lastSpoolError(queueName);
    // Another queue is still there: the dialog offers it instead.
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(connection.http(), &dests);
    cupsFreeDests(count, dests);
    silent();
    if (count == 0)
        throw missing;
}

namespace {

int submitPdfOn(Connection &http, const SpoolRequest &request, const QByteArray &pdf)
{
    // A destination may name an instance ("queue/instance"): the job goes to the queue,
    // with the instance's saved options under the ones chosen now.
    const QString queueName = request.destination.section(u'/', 0, 0);
    const QString instanceName = request.destination.section(u'/', 1);
    if (queueName.isEmpty())
        throw UserError(QStringLiteral("印刷先のプリンタが選ばれていないため、印刷できませんでした"));
    const QByteArray queue = queueName.toUtf8();
    const QByteArray instance = instanceName.toUtf8();
    const QByteArray title = request.title.toUtf8();

    // Asking for the destination first also tells a missing queue apart: Create-Job on a
    // queue that is gone fails with a bare internal error.
    cups_dest_t *dest = cupsGetNamedDest(http.get(), queue.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest && !instance.isEmpty())
        dest = cupsGetNamedDest(http.get(), queue.constData(), nullptr);
    if (!dest)
        throw lastSpoolError(queueName);
    Options options;
    for (int i = 0; i < dest->num_options; ++i)
        options.add(dest->options[i].name, dest->options[i].value);
    cupsFreeDests(1, dest);
    for (const auto &[name, value] : request.options)
        options.add(name.constData(), value.constData());

    const int jobId = cupsCreateJob(http.get(), queue.constData(), title.constData(),
                                    options.count, options.list);
    if (jobId <= 0)
        throw lastSpoolError(queueName);
    reachedStage(SpoolStage::JobCreated);

    // From here a failure leaves a job without its document; it is cancelled so that
    // nothing half-sent waits in the queue, and the error of the failed step is kept.
    const auto abandon = [&](ipp_status_t status, const QString &detail) {
        cupsCancelJob2(http.get(), queue.constData(), jobId, 0);
        return spoolError(queueName, status, detail);
    };
    if (cupsStartDocument(http.get(), queue.constData(), jobId, title.constData(),
                          CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        throw abandon(cupsLastError(), QString::fromUtf8(cupsLastErrorString()));
    }
    for (qsizetype offset = 0; offset < pdf.size(); offset += kWriteChunk) {
        const qsizetype length = std::min(kWriteChunk, pdf.size() - offset);
        if (cupsWriteRequestData(http.get(), pdf.constData() + offset, size_t(length))
            != HTTP_STATUS_CONTINUE) {
            throw abandon(cupsLastError(), QString::fromUtf8(cupsLastErrorString()));
        }
        reachedStage(SpoolStage::DocumentPieceSent);
    }
    // cupsFinishDocument() would do these two steps, but when the scheduler goes away before
    // it answers, it reports the status of the previous request, a success: the job would
    // count as printed although the scheduler never took its document. So the answer is
    // read here, and no answer is a failure.
    const QByteArray resource = "/printers/" + queue;
    const bool ended = httpWrite2(http.get(), "", 0) >= 0;
    ipp_t *response = ended ? cupsGetResponse(http.get(), resource.constData()) : nullptr;
    if (!response) {
        throw abandon(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
                      QStringLiteral("%1 (%2)").arg(QString::fromUtf8(cupsLastErrorString()),
                                                    QString::fromLocal8Bit(httpStatus(httpGetStatus(http.get())))));
    }
    const ipp_status_t status = ippGetStatusCode(response);
    ippDelete(response);
    if (status > IPP_STATUS_OK_CONFLICTING)
        throw abandon(status, QString::fromUtf8(ippErrorString(status)));
    return jobId;
}

} // namespace

int submitPdf(const SpoolRequest &request, const QByteArray &pdf)
{
    if (request.destination.section(u'/', 0, 0).isEmpty())
        throw UserError(QStringLiteral("印刷先のプリンタが選ばれていないため、印刷できませんでした"));
    bool timedOut = false;
    Connection http = connectToScheduler(timedOut);
    try {
        return submitPdfOn(http, request, pdf);
    } catch (const UserError &) {
        // Whatever step failed, the reason is that the printer system stopped answering.
        if (timedOut)
            throw UserError(printerSystemSilentMessage(false));
        throw;
    }
}

namespace {

QString cannotSave(const QString &shown, int error)
{
    return QStringLiteral("ファイル「%1」に書き込めないため、印刷できませんでした\n（%2）").arg(shown, systemErrorText(error));
}

// The document under a name of its own beside the file; gone again unless it took the file's
// name.
class SideFile
{
public:
    SideFile() = default;
    SideFile(const SideFile &) = delete;
    SideFile &operator=(const SideFile &) = delete;
    ~SideFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.isEmpty())
            ::unlink(path.constData());
    }

    int fd = -1;
    QByteArray path;
};

bool writeAll(int fd, const QByteArray &data)
{
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += n;
    }
    return true;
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
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // Written beside its place under a name of its own, on the disk before it takes the
    // file's name: a full disk or a failure on the way leaves the file as it was.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    SideFile side;
    QByteArray pattern = folder + "/.zanomi-print-XXXXXX";
    side.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (side.fd < 0)
        throw UserError(cannotSave(shown, errno));
    side.path = pattern;
    // The access the file had, or that of any new file; a folder that refuses it keeps the
    // side file's own.
    (void)::fchmod(side.fd, mode);
    if (!writeAll(side.fd, pdf) || ::fsync(side.fd) != 0)
        throw UserError(cannotSave(shown, errno));
    const int fd = std::exchange(side.fd, -1);
    if (::close(fd) != 0)
        throw UserError(cannotSave(shown, errno));
    if (::rename(side.path.constData(), path.constData()) != 0)
        throw UserError(cannotSave(shown, errno));
    side.path.clear();
}

} // namespace zanomi
