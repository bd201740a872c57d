// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/printjob.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <QStringList>

#include "files/systemerror.h"
#include "printersystem/cupslibrary.h"
#include "printersystem/jobsignals.h"
#include "printersystem/printerchoice.h"
#include "printersystem/printerpage.h"
#include "printersystem/printersystemconnection.h"
#include "printersystem/printersystemerror.h"
#include "rules/linetext.h"

namespace zanomi {

namespace {

constexpr qsizetype kWriteChunk = 64 * 1024;
// A job left without its whole document is withdrawn over a connection of its own, which
// the printer system must answer within this time: the job's own time may be all spent.
constexpr std::chrono::milliseconds kWithdrawTime{1000};
// The longest printer-state message passed on to the teacher, in characters.
constexpr qsizetype kStateMessageLength = 200;

struct Options
{
    const CupsLibrary &cups;
    int count = 0;
    cups_option_t *list = nullptr;

    explicit Options(const CupsLibrary &library) : cups(library) {}
    Options(const Options &) = delete;
    Options &operator=(const Options &) = delete;
    ~Options() { cups.freeOptions(count, list); }

    void add(const char *name, const char *value)
    {
        count = cups.addOption(name, value, count, &list);
    }
};

// The queue a destination ("queue" or "queue/instance") prints on.
QString queueOf(const QString &destination)
{
    return QString::fromUtf8(destinationName(destination).queue);
}

// A request about a queue, from the user the client library names.
ipp_t *queueRequest(const CupsLibrary &cups, ipp_op_t operation, const QByteArray &queue)
{
    ipp_t *request = cups.ippNewRequest(operation);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queueUri(queue).constData());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.user());
    return request;
}

QString printingFailed(const QString &why, const QString &detail)
{
    return QStringLiteral("%1ため、印刷できませんでした\n（印刷システムの応答: %2）").arg(why, detail);
}

// The reason of the last failed request, in the user's words, with the printer system's
// own text for whoever looks after the printer.
PrinterSystemError spoolError(const QString &queue, ipp_status_t status, const QString &detail)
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
        why = QStringLiteral("プリンタ「%1」への印刷が許可されていない").arg(queue);
        break;
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return PrinterSystemError(QStringLiteral("プリンタ「%1」に印刷するには印刷システム（CUPS）のユーザー名とパスワードが必要なため、"
                                        "印刷できませんでした。Zanomi はパスワードを尋ねません。印刷システムの管理者に、"
                                        "パスワードなしで印刷できるように設定してもらってください\n（印刷システムの応答: %2）")
                             .arg(queue, detail));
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
    return PrinterSystemError(printingFailed(why, detail));
}

// The printer system's own words for a status: the answer's status-message, else the
// status's name.
QString statusText(const CupsLibrary &cups, ipp_t *answer)
{
    if (ipp_attribute_t *message = cups.ippFindAttribute(answer, "status-message", IPP_TAG_TEXT))
        return QString::fromUtf8(cups.ippGetString(message, 0, nullptr));
    return QString::fromUtf8(cups.ippErrorString(cups.ippGetStatusCode(answer)));
}

PrinterSystemError cannotConnect(const PrinterSystemConnection &connection)
{
    // Without the client library no scheduler was found anywhere, so it would have tried this
    // machine.
    const CupsLibrary *cups = connection.cups();
    const QString server = cups ? QString::fromLocal8Bit(cups->server()) : QStringLiteral("localhost");
    return PrinterSystemError(printingFailed(QStringLiteral("印刷システム（CUPS）に接続できない"),
                                    QStringLiteral("%1: %2").arg(server, systemErrorText(connection.connectError()))));
}

// No answer came: the time ran out (before the print dialog, or while the job went out), the
// printer system refused the request (a password, a redirect, an HTTP error), or the
// connection broke before it answered.
PrinterSystemError noAnswer(const PrinterSystemConnection &connection, bool job, const QString &queue = {})
{
    if (connection.gaveUp())
        return PrinterSystemError(job ? printerJobSilentMessage() : printerSystemSilentMessage(false));
    if (connection.httpStatus() != HTTP_STATUS_ERROR) {
        if (const QString refusal = printerSystemRefusalMessage(connection, queue, false); !refusal.isEmpty())
            return PrinterSystemError(refusal);
    }
    const int error = connection.http() ? connection.cups()->httpError(connection.http()) : 0;
    QString detail = QStringLiteral("返事が届く前に接続が閉じられました");
    if (error != 0)
        detail += QStringLiteral("。%1").arg(systemErrorText(error));
    return PrinterSystemError(printingFailed(QStringLiteral("印刷システム（CUPS）との接続が途中で切れた"), detail));
}

// A request the client library sent itself failed with this HTTP status: no answer, or an
// HTTP error, which the library keeps as the last error.
PrinterSystemError requestFailed(const PrinterSystemConnection &connection, const QString &queue, http_status_t status)
{
    if (connection.gaveUp() || status == HTTP_STATUS_ERROR || status == HTTP_STATUS_SERVICE_UNAVAILABLE
        || connection.httpStatus() == HTTP_STATUS_UNAUTHORIZED)
        return noAnswer(connection, true, queue);
    const CupsLibrary &cups = *connection.cups();
    return spoolError(queue, cups.lastError(), QString::fromUtf8(cups.lastErrorString()));
}

// Asks about a queue (Get-Printer-Attributes): null when it exists, else why it cannot take a
// job; a queue that has gone is not found.
std::optional<PrinterSystemError> queueProblem(PrinterSystemConnection &connection, const QString &queueName, bool job)
{
    const CupsLibrary &cups = *connection.cups();
    ipp_t *request = queueRequest(cups, IPP_OP_GET_PRINTER_ATTRIBUTES, queueName.toUtf8());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    ipp_t *answer = connection.request(request, "/");
    if (!answer)
        return noAnswer(connection, job, queueName);
    const ipp_status_t status = cups.ippGetStatusCode(answer);
    const QString said = statusText(cups, answer);
    cups.ippDelete(answer);
    if (status <= IPP_STATUS_OK_CONFLICTING)
        return std::nullopt;
    return spoolError(queueName, status, said);
}

// Withdraws a job that did not get its whole document, so nothing half-sent waits in the
// queue. Whether that worked changes nothing for the teacher: the job failed either way.
void withdrawJob(const QByteArray &queue, int jobId)
{
    PrinterSystemConnection connection(kWithdrawTime);
    if (!connection.http())
        return;
    const CupsLibrary &cups = *connection.cups();
    ipp_t *request = queueRequest(cups, IPP_OP_CANCEL_JOB, queue);
    cups.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    cups.ippDelete(connection.request(request, "/jobs/"));
}

// The program is to end (jobsignals.h): the job goes no further.
PrinterSystemError programEnds()
{
    return PrinterSystemError(QStringLiteral("Zanomi が終了を求められたため、印刷を取りやめました"));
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

SpoolStageHook setSpoolStageHook(SpoolStageHook hook)
{
    return std::exchange(spoolStageHook(), std::move(hook));
}

namespace {

// Creates the job (Create-Job) with the options given; returns its id.
int createJob(PrinterSystemConnection &connection, const QString &queueName, const QByteArray &title,
              const Options &options)
{
    const CupsLibrary &cups = *connection.cups();
    const QByteArray queue = queueName.toUtf8();
    ipp_t *request = queueRequest(cups, IPP_OP_CREATE_JOB, queue);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    cups.encodeOptions(request, options.count, options.list, IPP_TAG_OPERATION);
    cups.encodeOptions(request, options.count, options.list, IPP_TAG_JOB);
    // Sent again only when it never went out: one the printer system took before the
    // connection broke would print twice.
    ipp_t *answer = connection.request(request, queueResource(queue).constData(), PrinterSystemConnection::Repeat::IfNotSent);
    if (!answer)
        throw noAnswer(connection, true, queueName);
    const ipp_status_t status = cups.ippGetStatusCode(answer);
    ipp_attribute_t *id = cups.ippFindAttribute(answer, "job-id", IPP_TAG_INTEGER);
    const int jobId = id ? cups.ippGetInteger(id, 0) : 0;
    const QString said = statusText(cups, answer);
    cups.ippDelete(answer);
    if (status > IPP_STATUS_OK_CONFLICTING)
        throw spoolError(queueName, status, said);
    if (jobId <= 0) {
        // Taken, in the printer system's words, but without the number its document must be
        // sent under: the document cannot follow, and nothing prints.
        throw PrinterSystemError(printingFailed(
            QStringLiteral("印刷システム（CUPS）が印刷を受け付けたと答えながらジョブ番号を返さず、文書を送れなかった"),
            QStringLiteral("job-id %1").arg(jobId)));
    }
    return jobId;
}

// Sends the job's one document and reads the printer system's answer to it; throws unless
// the printer system took it whole.
void sendDocument(PrinterSystemConnection &connection, const QString &queueName, int jobId, const QByteArray &title,
                  const QByteArray &pdf)
{
    const CupsLibrary &cups = *connection.cups();
    const QByteArray queue = queueName.toUtf8();
    http_t *http = connection.http();
    ipp_t *request = queueRequest(cups, IPP_OP_SEND_DOCUMENT, queue);
    cups.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, title.constData());
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    cups.ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    if (!connection.startDocument(request, queueResource(queue).constData()))
        throw noAnswer(connection, true, queueName);
    bool answered = false;
    for (qsizetype offset = 0; offset < pdf.size() && !answered; offset += kWriteChunk) {
        const qsizetype length = std::min(kWriteChunk, pdf.size() - offset);
        if (JobUnderWay::stopRequested())
            throw programEnds();
        if (!connection.ready())
            throw noAnswer(connection, true, queueName);
        const http_status_t status = cups.writeRequestData(http, pdf.constData() + offset, size_t(length));
        // The printer system may answer before the end; its answer says how it went.
        answered = status == HTTP_STATUS_OK;
        if (!answered && status != HTTP_STATUS_CONTINUE)
            throw requestFailed(connection, queueName, status);
        if (!answered)
            reachedStage(SpoolStage::DocumentPieceSent);
    }
    // The answer to the document itself: none is a failure, for the job would count as
    // printed although its document never arrived.
    ipp_t *answer = connection.finishDocument(answered);
    if (!answer)
        throw noAnswer(connection, true, queueName);
    const ipp_status_t status = cups.ippGetStatusCode(answer);
    const QString said = statusText(cups, answer);
    cups.ippDelete(answer);
    if (status > IPP_STATUS_OK_CONFLICTING)
        throw spoolError(queueName, status, said);
}

// Why the printer is stopped, so that a job it took waits in its queue: the printer system's
// words; empty when it is not stopped, or when that could not be learnt in time (the job
// was taken all the same).
QString whyPrinterStopped(PrinterSystemConnection &connection, const QString &queueName)
{
    const CupsLibrary &cups = *connection.cups();
    ipp_t *request = queueRequest(cups, IPP_OP_GET_PRINTER_ATTRIBUTES, queueName.toUtf8());
    static const char *const attributes[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, attributes);
    ipp_t *answer = connection.request(request, "/");
    if (!answer)
        return {};
    QString why;
    ipp_attribute_t *state = cups.ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM);
    if (state && cups.ippGetInteger(state, 0) == IPP_PSTATE_STOPPED) {
        if (ipp_attribute_t *message = cups.ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT))
            why = QString::fromUtf8(cups.ippGetString(message, 0, nullptr));
        if (why.isEmpty()) {
            QStringList reasons;
            if (ipp_attribute_t *keywords = cups.ippFindAttribute(answer, "printer-state-reasons", IPP_TAG_KEYWORD)) {
                for (int i = 0; i < cups.ippGetCount(keywords); ++i)
                    reasons << QString::fromUtf8(cups.ippGetString(keywords, i, nullptr));
            }
            why = reasons.isEmpty() ? QStringLiteral("stopped") : reasons.join(QStringLiteral(", "));
        }
    }
    // The printer system's words as one printable line of reasonable length: a printer's
    // message may be long and hold a terminal's control characters.
    why = messageLineText(why);
    if (why.size() > kStateMessageLength)
        why = why.left(kStateMessageLength - 1) + u'…';
    cups.ippDelete(answer);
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
    const QString queueName = queueOf(request.destination);
    if (queueName.isEmpty())
        throw PrinterSystemError(QStringLiteral("印刷先のプリンタが選ばれていないため、印刷できませんでした"));
    // A termination signal from here on waits until the job is withdrawn (jobsignals.h).
    const JobUnderWay underWay;
    PrinterSystemConnection connection(kPrinterJobAnswerTime);
    if (!connection.http()) {
        if (connection.gaveUp())
            throw PrinterSystemError(printerJobSilentMessage());
        throw cannotConnect(connection);
    }
    // Asking for the queue first tells a missing queue apart: Create-Job on a queue that is
    // gone fails with a bare internal error.
    if (std::optional<PrinterSystemError> problem = queueProblem(connection, queueName, true))
        throw *problem;
    Options options(*connection.cups());
    for (const auto &[name, value] : savedPrinterOptions(request.destination))
        options.add(name.constData(), value.constData());
    for (const auto &[name, value] : request.options)
        options.add(name.constData(), value.constData());

    const QByteArray title = request.title.toUtf8();
    if (JobUnderWay::stopRequested())
        throw programEnds();
    // Once asked for, the job is created or refused within the time: it is not given up
    // half-way, so that a job the printer system made is known and can be withdrawn.
    const int jobId = createJob(connection, queueName, title, options);
    reachedStage(SpoolStage::JobCreated);
    // From here a failure leaves a job without its document; it is withdrawn so that nothing
    // half-sent waits in the queue, and the error of the failed step is kept. The program
    // asked to end stops the document at once.
    connection.stopWaitingWhen(&JobUnderWay::stopRequested);
    try {
        if (JobUnderWay::stopRequested())
            throw programEnds();
        sendDocument(connection, queueName, jobId, title, pdf);
    } catch (const PrinterSystemError &) {
        withdrawJob(queueName.toUtf8(), jobId);
        throw;
    }
    // Taken: the pages count as printed, the more so as a stopped printer prints them once it
    // is resumed; but the teacher waiting at it is told.
    return {jobId, whyPrinterStopped(connection, queueName)};
}

} // namespace zanomi
