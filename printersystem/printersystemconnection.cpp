// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "printersystem/printersystemconnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "files/systemerror.h"
#include "printersystem/cupslibrary.h"

namespace zanomi {

namespace {

using Clock = std::chrono::steady_clock;

// The client library's waits are cut into slices this long, so that a socket it opened anew
// in the middle of a request is soon under the watchdog too, and a silent one gives up at the
// deadline even there.
constexpr double kWaitSliceSeconds = 0.25;

qint64 secondsOf(std::chrono::milliseconds limit)
{
    return std::chrono::duration_cast<std::chrono::seconds>(limit).count();
}

bool sameSocket(int a, int b)
{
    struct stat first = {};
    struct stat second = {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Why a scheduler on this machine's socket cannot be reached (nothing at the path, nothing
// listening there, no permission), asked of the system itself: the client library reports
// every failed connection as the host being down. 0 for a scheduler on the network, or when
// the socket takes connections after all.
int localSocketError(const char *server)
{
    if (!server || server[0] != '/')
        return 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t length = std::strlen(server);
    if (length >= sizeof address.sun_path)
        return ENAMETOOLONG;
    std::memcpy(address.sun_path, server, length);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return errno;
    const int error = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 ? 0 : errno;
    ::close(socket);
    return error;
}

} // namespace

QString printerSystemSilentMessage(bool sinceStartUp)
{
    const QString what = QStringLiteral("印刷システムが応答しません。印刷システム（CUPS）からの返事が%1秒以内に届かなかったため、"
                                        "印刷できません。印刷システムとプリンタの状態を確かめてから、")
                             .arg(secondsOf(kPrinterSystemAnswerTime));
    return what + (sinceStartUp ? QStringLiteral("Zanomi を起動し直してください")
                                : QStringLiteral("もう一度印刷してください"));
}

QString printerJobSilentMessage()
{
    return QStringLiteral("印刷システムが応答しません。印刷システム（CUPS）が%1秒以内に印刷を受け付けなかったため、"
                          "何も印刷していません。印刷システムとプリンタの状態を確かめてから、もう一度印刷してください")
        .arg(secondsOf(kPrinterJobAnswerTime));
}

namespace {

// The connection whose requests this thread is making, for the password prompt.
thread_local PrinterSystemConnection *t_current = nullptr;

constexpr qsizetype kReadPiece = 64 * 1024;
// The most an answer or a fetched file may hold: a list of 50,000 printers takes under 2 MB,
// the largest PPDs a few; a scheduler that sends more within its time is not answering.
constexpr qsizetype kLargestAnswer = 64 * 1024 * 1024;

// An answer read whole, handed to the IPP reader.
struct MemoryReader
{
    const QByteArray *data;
    qsizetype position = 0;

    static ssize_t read(void *context, ipp_uchar_t *buffer, size_t bytes)
    {
        auto *reader = static_cast<MemoryReader *>(context);
        const size_t count = std::min(bytes, size_t(reader->data->size() - reader->position));
        std::memcpy(buffer, reader->data->constData() + reader->position, count);
        reader->position += qsizetype(count);
        return ssize_t(count);
    }
};

} // namespace

QString printerSystemRefusalMessage(const PrinterSystemConnection &connection, const QString &printer,
                                    bool sinceStartUp)
{
    const http_status_t status = connection.httpStatus();
    if (status == HTTP_STATUS_OK || !connection.cups() || connection.gaveUp())
        return {};
    if (status == HTTP_STATUS_ERROR && !connection.http())
        return {};
    QString detail = QStringLiteral("HTTP %1 %2")
                         .arg(int(status))
                         .arg(QString::fromUtf8(connection.cups()->httpStatusText(status)));
    const QString after = sinceStartUp ? QStringLiteral("起動し直してください")
                                       : QStringLiteral("もう一度印刷してください");
    const QString what = printer.isEmpty() ? QStringLiteral("プリンタの一覧を読む")
                                           : QStringLiteral("プリンタ「%1」に印刷する").arg(printer);
    // Since start-up nothing can be printed; just now a print failed.
    const QString cannot = sinceStartUp ? QStringLiteral("印刷できません") : QStringLiteral("印刷できませんでした");
    QString message;
    if (status == HTTP_STATUS_ERROR) {
        // Connected, and no answer that could be read: the connection broke before it, or
        // what came was no answer.
        detail = QStringLiteral("返事が読めません");
        if (const int error = connection.cups()->httpError(connection.http()))
            detail += QStringLiteral("。%1").arg(systemErrorText(error));
        message = QStringLiteral("印刷システム（CUPS）が、%1問い合わせに読める返事をしなかったため、%3。"
                                 "印刷システムの状態を確かめてから、%2")
                      .arg(what, after, cannot);
    } else if (status == HTTP_STATUS_UNAUTHORIZED) {
        message = QStringLiteral("印刷システム（CUPS）が、%1にはユーザー名とパスワードが必要だと答えたため、%3。"
                                 "Zanomi はパスワードを尋ねません。印刷システムの管理者に、パスワードなしで印刷できるように"
                                 "設定してもらってから、%2")
                      .arg(what, after, cannot);
    } else if (status == HTTP_STATUS_FORBIDDEN) {
        message = QStringLiteral("印刷システム（CUPS）が、%1ことを許可していないため、%3。"
                                 "印刷システムの管理者に、このコンピュータから印刷できるように設定してもらってから、%2")
                      .arg(what, after, cannot);
    } else if (status >= HTTP_STATUS_MULTIPLE_CHOICES && status < HTTP_STATUS_BAD_REQUEST) {
        if (!connection.redirectedTo().isEmpty())
            detail += QStringLiteral(" → %1").arg(QString::fromUtf8(connection.redirectedTo().left(200)));
        message = QStringLiteral("印刷システム（CUPS）が、%1問い合わせに答えず、別のサーバーへ転送したため、%3。"
                                 "印刷システムの設定（CUPS_SERVER、client.conf）を確かめてから、%2")
                      .arg(what, after, cannot);
    } else {
        message = QStringLiteral("印刷システム（CUPS）が、%1問い合わせにエラーを返したため、%3。"
                                 "印刷システムとプリンタの状態を確かめてから、%2")
                      .arg(what, after, cannot);
    }
    return message + QStringLiteral("\n（印刷システムの応答: %1）").arg(detail);
}

PrinterSystemConnection::PrinterSystemConnection(std::chrono::milliseconds limit)
    : m_deadline(Clock::now() + limit)
{
    m_cups = cupsLibrary();
    if (!m_cups) {
        // Without the client library no scheduler answers: refused, as the library would
        // have found it.
        m_connectError = ECONNREFUSED;
        return;
    }
    // The client library's own prompt would wait for a password on the terminal (or, in
    // the print dialog, ask again after every refusal); the prompt is the thread's, so it is
    // set here, before every conversation, also for the print dialog that follows.
    m_cups->setPasswordCallback(&PrinterSystemConnection::noPassword, nullptr);
    m_outer = std::exchange(t_current, this);
    // Made without connecting, then connected under the watchdog, which gives the attempt
    // up at the deadline; a failed attempt leaves its errno with the connection.
    m_http = m_cups->connect(m_cups->server(), m_cups->port(), nullptr, AF_UNSPEC, m_cups->encryption(), 1, 0,
                             nullptr);
    if (!m_http) {
        m_connectError = errno;
        return;
    }
    m_cups->setTimeout(m_http, kWaitSliceSeconds, &PrinterSystemConnection::keepWaiting, this);
    m_watchdog = std::thread([this] { watch(); });
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
    if (m_cups->reconnect(m_http, int(std::max<qint64>(1, remaining.count())), &m_cancelConnect) != 0) {
        m_connectError = localSocketError(m_cups->server());
        if (m_connectError == 0)
            m_connectError = m_cups->httpError(m_http);
        if (gaveUp()) {
            m_connectError = ETIMEDOUT;
            m_expired = true;
        } else if (m_connectError == 0) {
            m_connectError = ECONNREFUSED;
        }
        m_cups->close(m_http);
        m_http = nullptr;
        return;
    }
    guardSocket();
}

PrinterSystemConnection::~PrinterSystemConnection()
{
    if (m_watchdog.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_finished.notify_all();
        m_watchdog.join();
    }
    if (m_guard >= 0)
        ::close(m_guard);
    if (m_http)
        m_cups->close(m_http);
    if (m_cups)
        t_current = m_outer;
}

bool PrinterSystemConnection::gaveUp() const
{
    return m_expired || Clock::now() >= m_deadline;
}

bool PrinterSystemConnection::ready()
{
    if (!m_http || gaveUp())
        return false;
    guardSocket();
    return true;
}

bool PrinterSystemConnection::reopen()
{
    if (!m_http || gaveUp())
        return false;
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
    if (m_cups->reconnect(m_http, int(std::max<qint64>(1, remaining.count())), &m_cancelConnect) != 0)
        return false;
    return ready();
}

bool PrinterSystemConnection::openForRequest()
{
    // The client library connects anew on its own when a request meets a connection that is
    // closed, beyond the watchdog's reach and with a time limit of its own; so that it never
    // does, a closed connection is opened again here first. Idle, a connection has nothing
    // to read unless the scheduler closed it (or sent what nobody asked for); an encrypted
    // one may have the encryption's own messages to read, and is opened again only when a
    // request finds it closed.
    const int socket = m_cups->socketOf(m_http);
    const char *connection = m_cups->getField(m_http, HTTP_FIELD_CONNECTION);
    bool closed = socket < 0 || (connection && qstricmp(connection, "close") == 0);
    if (!closed && !m_cups->isEncrypted(m_http)) {
        pollfd idle{socket, POLLIN, 0};
        closed = ::poll(&idle, 1, 0) != 0;
    }
    return !closed || reopen();
}

bool PrinterSystemConnection::sendRequest(ipp_t *request, const char *resource, bool chunked)
{
    m_status = HTTP_STATUS_ERROR;
    m_location.clear();
    m_notSent = true;
    if (!openForRequest())
        return false;
    m_cups->clearFields(m_http);
    setAuthorization();
    m_cups->setField(m_http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    m_cups->setLength(m_http, chunked ? 0 : m_cups->ippLength(request));
    m_notSent = m_cups->post(m_http, resource) != 0;
    if (m_notSent)
        return false;
    // From its start, also when it goes a second time.
    m_cups->ippSetState(request, IPP_STATE_IDLE);
    ipp_state_t state = IPP_STATE_IDLE;
    while (state != IPP_STATE_DATA) {
        if (gaveUp())
            return false;
        state = m_cups->ippWrite(m_http, request);
        if (state == IPP_STATE_ERROR)
            return false;
    }
    return true;
}

http_status_t PrinterSystemConnection::readStatus()
{
    // One answer's status and head, of whatever length, read under the deadline; a "100
    // Continue" is not the answer yet.
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE && !gaveUp())
        status = m_cups->update(m_http);
    if (gaveUp())
        status = HTTP_STATUS_ERROR;
    if (status >= HTTP_STATUS_MULTIPLE_CHOICES && status < HTTP_STATUS_BAD_REQUEST)
        m_location = QByteArray(m_cups->getField(m_http, HTTP_FIELD_LOCATION));
    m_status = status;
    return status;
}

ipp_t *PrinterSystemConnection::exchange(ipp_t *request, const char *resource)
{
    if (!sendRequest(request, resource, false))
        return nullptr;
    return readAnswer(false);
}

ipp_t *PrinterSystemConnection::finishDocument(bool answered)
{
    if (answered) {
        m_status = HTTP_STATUS_OK;
    } else if (!ready() || m_cups->write(m_http, "", 0) < 0) {
        // The end of the document (its last, empty piece) could not go out.
        m_status = HTTP_STATUS_ERROR;
        return nullptr;
    }
    ipp_t *answer = readAnswer(answered);
    if (answer && gaveUp()) {
        m_cups->ippDelete(answer);
        m_status = HTTP_STATUS_ERROR;
        return nullptr;
    }
    return answer;
}

ipp_t *PrinterSystemConnection::readAnswer(bool statusRead)
{
    if (!statusRead && readStatus() != HTTP_STATUS_OK) {
        // A refusal's text is of no use; the connection is left ready for another request
        // (or closed, where it could not be read to its end).
        if (m_status != HTTP_STATUS_ERROR && !gaveUp())
            m_cups->flush(m_http);
        return nullptr;
    }
    // The whole answer first, in large pieces: read from the connection attribute by
    // attribute, a list of thousands of printers would cost a system call for every few
    // bytes, and the time would run out on a scheduler that answered.
    QByteArray body;
    std::vector<char> piece(kReadPiece);
    for (;;) {
        const ssize_t got = m_cups->read(m_http, piece.data(), piece.size());
        if (got == 0)
            break;
        if (got < 0 || gaveUp() || body.size() + got > kLargestAnswer) {
            m_status = HTTP_STATUS_ERROR;
            return nullptr;
        }
        body.append(piece.data(), qsizetype(got));
    }
    if (m_cups->state(m_http) != HTTP_STATE_WAITING)
        m_cups->flush(m_http);
    ipp_t *answer = m_cups->ippNew();
    MemoryReader reader{&body};
    if (m_cups->ippReadIO(&reader, &MemoryReader::read, 1, nullptr, answer) != IPP_STATE_DATA) {
        m_cups->ippDelete(answer);
        m_status = HTTP_STATUS_ERROR;
        return nullptr;
    }
    return answer;
}

ipp_t *PrinterSystemConnection::request(ipp_t *request, const char *resource, Repeat repeat)
{
    ipp_t *answer = nullptr;
    bool repeated = false;
    bool authenticated = false;
    for (;;) {
        if (!ready()) {
            m_status = HTTP_STATUS_ERROR;
            break;
        }
        answer = exchange(request, resource);
        if (answer)
            break;
        // Refused until the asker proves who it is: a request refused so was not carried
        // out, and goes once more with the proof this machine gives.
        if (m_status == HTTP_STATUS_UNAUTHORIZED && !authenticated && authenticateLocally("POST", resource)) {
            authenticated = true;
            continue;
        }
        // A scheduler closes a connection left idle; the request went nowhere, and a question
        // may go once more on a new connection.
        if (m_status != HTTP_STATUS_ERROR || (repeat == Repeat::IfNotSent && !m_notSent) || repeated || !reopen())
            break;
        repeated = true;
    }
    m_cups->ippDelete(request);
    if (answer && gaveUp()) {
        m_cups->ippDelete(answer);
        m_status = HTTP_STATUS_ERROR;
        return nullptr;
    }
    return answer;
}

bool PrinterSystemConnection::startDocument(ipp_t *request, const char *resource)
{
    bool sent = ready() && sendRequest(request, resource, true);
    // Not sent at all: the scheduler had closed the connection; it goes once more.
    if (!sent && m_notSent && reopen())
        sent = sendRequest(request, resource, true);
    m_cups->ippDelete(request);
    return sent && !gaveUp();
}

http_status_t PrinterSystemConnection::fetchOnce(const char *resource, int fd)
{
    m_status = HTTP_STATUS_ERROR;
    m_location.clear();
    if (!openForRequest())
        return HTTP_STATUS_ERROR;
    m_cups->clearFields(m_http);
    setAuthorization();
    if (m_cups->get(m_http, resource) != 0)
        return HTTP_STATUS_ERROR;
    if (readStatus() != HTTP_STATUS_OK) {
        if (m_status != HTTP_STATUS_ERROR && !gaveUp())
            m_cups->flush(m_http);
        return m_status;
    }
    std::vector<char> piece(kReadPiece);
    for (qint64 fetched = 0;;) {
        const ssize_t got = m_cups->read(m_http, piece.data(), piece.size());
        if (got == 0)
            break;
        fetched += got;
        if (got < 0 || gaveUp() || fetched > kLargestAnswer || ::write(fd, piece.data(), size_t(got)) != got) {
            m_status = HTTP_STATUS_ERROR;
            return m_status;
        }
    }
    if (m_cups->state(m_http) != HTTP_STATE_WAITING)
        m_cups->flush(m_http);
    return HTTP_STATUS_OK;
}

http_status_t PrinterSystemConnection::fetch(const char *resource, int fd)
{
    http_status_t status = HTTP_STATUS_ERROR;
    bool repeated = false;
    bool authenticated = false;
    for (;;) {
        if (!ready())
            return m_status = HTTP_STATUS_ERROR;
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            return m_status = HTTP_STATUS_ERROR;
        status = fetchOnce(resource, fd);
        if (status == HTTP_STATUS_UNAUTHORIZED && !authenticated && authenticateLocally("GET", resource)) {
            authenticated = true;
            continue;
        }
        if (status != HTTP_STATUS_ERROR || repeated || gaveUp() || !reopen())
            break;
        repeated = true;
    }
    if (gaveUp())
        return m_status = HTTP_STATUS_ERROR;
    return status;
}

int PrinterSystemConnection::keepWaiting(http_t *, void *self)
{
    auto *connection = static_cast<PrinterSystemConnection *>(self);
    if (connection->gaveUp()) {
        connection->m_expired = true;
        return 0;
    }
    if (bool (*stop)() = connection->m_stop.load(); stop && stop())
        return 0;
    connection->guardSocket();
    return 1;
}

const char *PrinterSystemConnection::noPassword(const char *, http_t *, const char *, const char *, void *)
{
    if (PrinterSystemConnection *connection = t_current)
        connection->m_status = HTTP_STATUS_UNAUTHORIZED;
    return nullptr;
}

bool PrinterSystemConnection::authenticateLocally(const char *method, const char *resource)
{
    if (gaveUp())
        return false;
    // Kerberos would ask a key server on the network, beyond the deadline's reach; a
    // scheduler on this machine's socket never asks for it.
    const char *offer = m_cups->getField(m_http, HTTP_FIELD_WWW_AUTHENTICATE);
    if (!offer || QByteArray(offer).toLower().contains("negotiate"))
        return false;
    // The client library's own choice, as lp makes it: the peer credentials of the local
    // socket where the scheduler takes them, else the local certificate where it offers that
    // and the file can be read; past those it would ask for a password, which the prompt set
    // here refuses.
    return m_cups->doAuthentication(m_http, method, resource) == 0 && m_cups->authString(m_http)
        && *m_cups->authString(m_http);
}

void PrinterSystemConnection::setAuthorization()
{
    // Set by the client library after a refusal (authenticateLocally()); the connection
    // keeps it for the requests that follow.
    if (const char *authorization = m_cups->authString(m_http); authorization && *authorization)
        m_cups->setField(m_http, HTTP_FIELD_AUTHORIZATION, authorization);
}

void PrinterSystemConnection::guardSocket()
{
    const int socket = m_cups->socketOf(m_http);
    const std::lock_guard lock(m_mutex);
    if (socket < 0 || (m_guard >= 0 && sameSocket(m_guard, socket)))
        return;
    if (m_guard >= 0)
        ::close(m_guard);
    m_guard = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (m_expired && m_guard >= 0)
        ::shutdown(m_guard, SHUT_RDWR);
}

void PrinterSystemConnection::watch()
{
    std::unique_lock lock(m_mutex);
    if (m_finished.wait_until(lock, m_deadline, [this] { return m_closing; }))
        return;
    m_expired = true;
    __atomic_store_n(&m_cancelConnect, 1, __ATOMIC_RELAXED);
    if (m_guard >= 0)
        ::shutdown(m_guard, SHUT_RDWR);
}

} // namespace zanomi
