// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeprintersystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <list>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>

#include <cups/cups.h>

namespace zanomi {

namespace {

using Clock = std::chrono::steady_clock;
// Each single byte waits this long after the one before, so the 400 bytes of kTrickledLine take
// about 20 seconds to go out.
constexpr auto kTrickleInterval = std::chrono::milliseconds(50);
// A document counts as begun once this much of it has arrived.
constexpr qsizetype kDocumentBegun = 1024;
// The header line TricklesHeaderLine sends a byte at a time, its line end included.
constexpr qsizetype kTrickledLine = 400;
// One piece of an endless answer, as a chunk of its chunked body.
const QByteArray &endlessChunk()
{
    // Each chunk is its length in hexadecimal (10000 for 65536 bytes), a line end, the data and
    // another line end. No chunk of length 0 ever follows, and that is what keeps the chunked body
    // from ending.
    static const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'e') + "\r\n";
    return chunk;
}

// Feeds ippReadIO() from bytes in memory. It only points to the array, which has to outlive the
// reader, and position moves on with every read because the library asks for a message in pieces.
struct MemoryReader
{
    const QByteArray *data;
    qsizetype position = 0;
};

// Gives at most what is left and returns 0 at the end, so a request that was cut short makes the
// parse stop instead of reading past the array.
ssize_t readMemory(void *context, ipp_uchar_t *buffer, size_t bytes)
{
    auto *reader = static_cast<MemoryReader *>(context);
    const size_t available = size_t(reader->data->size() - reader->position);
    const size_t count = std::min(bytes, available);
    std::memcpy(buffer, reader->data->constData() + reader->position, count);
    reader->position += qsizetype(count);
    return ssize_t(count);
}

// The counterpart for ippWriteIO(): the context is the byte array itself, which grows by each
// piece, so a write is never partial.
ssize_t appendMemory(void *context, ipp_uchar_t *buffer, size_t bytes)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(buffer), qsizetype(bytes));
    return ssize_t(bytes);
}

// The operation of an IPP request whose first bytes are in body; 0 before they are.
int operationOf(const QByteArray &body)
{
    // An IPP message opens with two version bytes and then the operation, high byte first: 01 01
    // 00 06 gives 6, Send-Document. The uchar casts keep bytes above 127 from turning negative.
    if (body.size() < 4)
        return 0;
    return (uchar(body.at(2)) << 8) | uchar(body.at(3));
}

QByteArray httpDate()
{
    // The library writes into this buffer and returns a pointer to it; the byte array copies the
    // text before the buffer goes out of scope.
    char date[256];
    return QByteArray(httpGetDateString2(std::time(nullptr), date, int(sizeof date)));
}

// Builds a whole answer with its exact length in bytes, so the client knows where it ends and can
// use the connection for its next request. An empty type leaves the Content-Type field out.
QByteArray response(const QByteArray &status, const QByteArray &type, const QByteArray &body)
{
    QByteArray head = "HTTP/1.1 " + status + "\r\nDate: " + httpDate() + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n";
    if (!type.isEmpty())
        head += "Content-Type: " + type + "\r\n";
    return head + "\r\n" + body;
}

// Whether an Authorization field proves the user as a scheduler on this machine takes the
// proof: "PeerCred <name>", where the user of that name is the one at the other end of the
// socket.
bool provesPeer(int socket, const QByteArray &authorization)
{
    const QByteArray prefix = "PeerCred ";
    if (!authorization.startsWith(prefix))
        return false;
    // On a unix socket the kernel supplies these credentials, so the user ID does not depend on
    // what the client claims in its header.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    // An unknown name gives a null pointer and counts as no proof. A known one counts only if its
    // user ID is that of the peer, so naming another user fails.
    const passwd *user = ::getpwnam(authorization.mid(prefix.size()).trimmed().constData());
    return user && user->pw_uid == peer.uid;
}

} // namespace

// The state of one connection, kept between rounds of serve() because a request or an answer may
// take many of them. Bytes go from in to body, and the answers wait in out until the socket takes
// them.
struct FakePrinterSystem::Client
{
    int fd = -1;
    QByteArray in;
    QByteArray out;
    // How much of out has gone (a long answer is not moved up after every piece).
    qsizetype outSent = 0;
    // Never served again: the scheduler keeps the connection and says nothing.
    bool stalled = false;
    // Starts at the clock's epoch, which is long past, so the first trickled byte is due at once.
    Clock::time_point nextByte;
    // Not answered before this time; closed once the answer is out.
    Clock::time_point holdUntil;
    // While this is set nothing more is read, and the connection ends only when out has run empty,
    // so the client still gets its last answer.
    bool closeWhenSent = false;
    // From this offset of out on, one byte every kTrickleInterval; -1: at once.
    qsizetype trickleFrom = -1;
    // The answer being sent never ends: out is filled up again as it goes.
    bool endless = false;

    // The request being read.
    bool haveHeaders = false;
    QByteArray method;
    QByteArray resource;
    bool chunked = false;
    // Counts only for a body that is not chunked; without a Content-Length it stays 0 and the
    // request is complete with its headers.
    qsizetype length = 0;
    QByteArray authorization;
    QByteArray body;
};

// A description with A4 as its only paper. hugePpd() looks for the A4 lines of PageSize,
// ImageableArea and PaperDimension in this text, so their beginnings have to stay as they are.
QByteArray FakePrinterSystem::ppd()
{
    return QByteArrayLiteral(
        "*PPD-Adobe: \"4.3\"\n"
        "*FormatVersion: \"4.3\"\n"
        "*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n"
        "*PCFileName: \"ZANOMIF.PPD\"\n"
        "*Manufacturer: \"Zanomi\"\n"
        "*Product: \"(Zanomi fake printer)\"\n"
        "*ModelName: \"Zanomi fake printer\"\n"
        "*ShortNickName: \"Zanomi fake printer\"\n"
        "*NickName: \"Zanomi fake printer\"\n"
        "*PSVersion: \"(3010.000) 0\"\n"
        "*LanguageLevel: \"3\"\n"
        "*ColorDevice: False\n"
        "*DefaultColorSpace: Gray\n"
        "*FileSystem: False\n"
        "*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n"
        "*TTRasterizer: Type42\n"
        "*OpenUI *PageSize/Media Size: PickOne\n"
        "*OrderDependency: 10 AnySetup *PageSize\n"
        "*DefaultPageSize: A4\n"
        "*PageSize A4/A4: \"<</PageSize[595.28 841.89]/ImagingBBox null>>setpagedevice\"\n"
        "*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion/Media Size: PickOne\n"
        "*OrderDependency: 10 AnySetup *PageRegion\n"
        "*DefaultPageRegion: A4\n"
        "*PageRegion A4/A4: \"<</PageSize[595.28 841.89]/ImagingBBox null>>setpagedevice\"\n"
        "*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: A4\n"
        "*ImageableArea A4/A4: \"12 12 583.28 829.89\"\n"
        "*DefaultPaperDimension: A4\n"
        "*PaperDimension A4/A4: \"595.28 841.89\"\n"
        "*DefaultFont: Courier\n"
        "*Font Courier: Standard \"(002.004S)\" Standard ROM\n");
}

// Adds the given number of papers to ppd(), each with the three entries a paper size needs: size,
// printable area and dimension. With 0 papers the text is that of ppd().
QByteArray FakePrinterSystem::hugePpd(int papers)
{
    QByteArray sizes;
    QByteArray areas;
    QByteArray dimensions;
    for (int i = 0; i < papers; ++i) {
        const QByteArray key = "Own" + QByteArray::number(i);
        // Widths repeat after 400 papers while the names stay unique: Own0 is 200 points wide,
        // Own399 is 599 and Own400 is 200 again. The area's right edge, 190 + i % 400, leaves a
        // margin of 10 points.
        const QByteArray width = QByteArray::number(200 + i % 400);
        sizes += "*PageSize " + key + "/" + key + ": \"<</PageSize[" + width + " 700]>>setpagedevice\"\n";
        areas += "*ImageableArea " + key + "/" + key + ": \"10 10 " + QByteArray::number(190 + i % 400) + " 690\"\n";
        dimensions += "*PaperDimension " + key + "/" + key + ": \"" + width + " 700\"\n";
    }
    QByteArray huge = ppd();
    // The new entries go in front of the A4 ones, which puts the sizes inside the PageSize group,
    // between its OpenUI and CloseUI lines. Each position is looked up anew because the insert
    // before it has moved the text.
    huge.insert(huge.indexOf("*PageSize A4/"), sizes);
    huge.insert(huge.indexOf("*ImageableArea A4/"), areas);
    huge.insert(huge.indexOf("*PaperDimension A4/"), dimensions);
    return huge;
}

// May be called while the server thread runs: answerNormally() copies the description under the
// same mutex, so each request sees either the old text or the new one in full.
void FakePrinterSystem::setPpd(const QByteArray &ppd)
{
    const std::lock_guard lock(m_mutex);
    m_ppd = ppd;
}

// Takes effect with the next answer that carries the message, which addPrinterState() adds only
// for StoppedWithLongMessage.
void FakePrinterSystem::setStateMessage(const QByteArray &message)
{
    const std::lock_guard lock(m_mutex);
    m_stateMessage = message;
}

// Hands out a copy, so the caller can go through it while the server thread appends. The paths are
// percent-decoded, and requests that refuse() answered are not among them.
QList<QByteArray> FakePrinterSystem::resourcesAsked() const
{
    const std::lock_guard lock(m_mutex);
    return m_resources;
}

// Opens the wake pipe and the listening socket, and starts the thread last, since serve() uses
// both from its first round. A step that fails returns early, with m_path not set and no thread
// running; the destructor copes with that. The default state message holds a terminal escape
// sequence and is 3016 bytes long.
FakePrinterSystem::FakePrinterSystem(Behaviour behaviour, const QString &queue, Transport transport)
    : m_ppd(ppd()), m_stateMessage("Out of paper\x1b[2J" + QByteArray(3000, 'x')), m_queue(queue), m_behaviour(behaviour)
{
    int wake[2];
    // Both ends are non-blocking: serve() empties the pipe by reading until a read fails, and
    // wake() must not hang when the pipe is full.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    if (transport == Transport::Tcp) {
        // A port of the system's choosing on the loopback.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // The port in address is still 0, which lets the system pick a free one; getsockname()
        // after bind() then reads back which one it was.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 128) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_path = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
        m_thread = std::thread([this] { serve(); });
        return;
    }
    if (!m_folder.isValid())
        return;
    const QString path = m_folder.filePath(QStringLiteral("cups.sock"));
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero too, so one that fills sun_path exactly is
    // refused. The zero itself comes from the zeroed structure.
    if (size_t(encoded.size()) >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 128) != 0)
        return;
    m_path = path;
    m_thread = std::thread([this] { serve(); });
}

// The order matters: the flag is set before the wake-up so that the loop sees it, and the thread
// is joined before the descriptors are closed and the kept answers freed, because it uses both
// until it ends.
FakePrinterSystem::~FakePrinterSystem()
{
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : {m_listener, m_wakeRead, m_wakeWrite}) {
        if (fd >= 0)
            ::close(fd);
    }
    for (ipp_t *answer : m_keptAnswers)
        ippDelete(answer);
}

// Stores first and wakes second. Without the wake-up a loop waiting in poll() with no time limit
// would go on with the old behaviour until some connection stirred.
void FakePrinterSystem::setBehaviour(Behaviour behaviour)
{
    m_behaviour = behaviour;
    wake();
}

// Ends the poll() in serve(); the byte itself means nothing. The result can be ignored, because a
// full pipe is readable already and wakes the loop just as well.
void FakePrinterSystem::wake()
{
    if (m_wakeWrite >= 0)
        (void)!::write(m_wakeWrite, "x", 1);
}

// The whole server in one thread. Each round collects what to wait for, polls, accepts, reads and
// answers requests, sends what is due and drops the connections that are finished. The clients
// belong to this function alone, so they need no lock.
void FakePrinterSystem::serve()
{
    std::list<Client> clients;
    while (!m_stop) {
        // Read once, so that a whole round of polling works from the same value even if
        // setBehaviour() is called meanwhile.
        const Behaviour behaviour = m_behaviour;
        const bool silent = behaviour == Behaviour::Silent;
        const bool trickles = behaviour == Behaviour::Trickles;
        const Clock::time_point now = Clock::now();

        // Positions in this list carry meaning: 0 is the wake pipe, 1 the listener, and the client
        // at polled[i] sits at i + 2. Stalled clients are in neither list.
        std::vector<pollfd> fds{{m_wakeRead, POLLIN, 0}};
        std::vector<Client *> polled;
        int timeout = -1;
        if (!silent) {
            // A stopped scheduler leaves new connections in the backlog, as the kernel takes them.
            fds.push_back({m_listener, POLLIN, 0});
            for (Client &client : clients) {
                if (client.stalled)
                    continue;
                // One that is closing reads nothing more.
                short events = client.closeWhenSent ? 0 : POLLIN;
                if (!client.out.isEmpty()) {
                    const bool byteByByte = trickles || (client.trickleFrom >= 0 && client.outSent >= client.trickleFrom);
                    // An answer may be held back and trickled at once, so the later of the two
                    // times counts.
                    const Clock::time_point due = std::max(byteByByte ? client.nextByte : now, client.holdUntil);
                    if (due <= now) {
                        events |= POLLOUT;
                    } else {
                        // Rounded up, so that poll() does not return just before the time: 49.3 ms
                        // becomes 50. Rounded down, the last fraction would become a wait of 0 and
                        // the loop would spin. The shortest wait among the clients wins.
                        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
                        timeout = timeout < 0 ? int(wait.count()) : std::min(timeout, int(wait.count()));
                    }
                }
                // Even with no events asked for, poll() reports a hang-up or an error, so a
                // closing client that goes away is still noticed.
                fds.push_back({client.fd, events, 0});
                polled.push_back(&client);
            }
        }
        // Most likely a signal; the round starts over and looks at m_stop again.
        if (::poll(fds.data(), fds.size(), timeout) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // Emptied completely, so several wake-ups cost one round. A byte left behind would
            // make every following poll() return at once.
            while (::read(m_wakeRead, drain, sizeof drain) > 0) {
            }
        }
        // If the behaviour changed during the wait, the results were gathered for the old one and
        // are dropped. Nothing is lost, as the next poll() reports the same sockets again. A
        // silent round has no listener entry at all, so it must not get to the code below.
        if (silent || m_behaviour.load() != behaviour)
            continue;

        if (fds[1].revents & POLLIN) {
            // One report may stand for several waiting connections; the non-blocking listener ends
            // the loop with -1 when there are none left.
            for (int fd; (fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;)
            {
                // A list, because polled holds pointers to its elements and they have to stay
                // valid while new clients are added. The new one is polled from the next round on.
                clients.emplace_back();
                clients.back().fd = fd;
                ++m_connections;
                // Once it has answered, a scheduler that went silent takes no more requests.
                clients.back().stalled = (behaviour == Behaviour::ClosesThenSilent && m_answers > 0)
                    || (behaviour == Behaviour::UpgradesOnJob && m_upgradeAsked);
            }
        }
        // Finished clients are only noted here and removed after the loop, so no element
        // disappears while it is being worked on.
        std::vector<Client *> gone;
        for (size_t i = 0; i < polled.size(); ++i) {
            Client &client = *polled[i];
            const short revents = fds[i + 2].revents;
            bool open = true;
            if (revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[65536];
                // One read a round is enough: what does not fit the buffer makes the next poll()
                // return at once. 0 means that the client has closed its side.
                const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
                if (got > 0) {
                    client.in.append(buffer, got);
                    open = handleInput(client);
                } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    open = false;
                }
            }
            if (open && (revents & POLLOUT) && !client.out.isEmpty()) {
                const bool byteByByte = trickles || (client.trickleFrom >= 0 && client.outSent >= client.trickleFrom);
                // Worked out again because handleInput() may have added to out since the poll.
                // With a trickle starting at offset 17, after the line HTTP/1.1 200 OK, the first
                // send takes 17 bytes and every later one a single byte.
                qsizetype count = byteByByte ? 1 : client.out.size() - client.outSent;
                if (!byteByByte && client.trickleFrom > client.outSent)
                    count = client.trickleFrom - client.outSent;
                // MSG_NOSIGNAL turns a write to a closed connection into an error here; otherwise
                // SIGPIPE would end the whole test program. The socket may take less than offered,
                // and outSent keeps the place.
                const ssize_t sent = ::send(client.fd, client.out.constData() + client.outSent, size_t(count), MSG_NOSIGNAL);
                if (sent > 0) {
                    client.outSent += sent;
                    if (client.outSent == client.out.size() && client.endless) {
                        // The same chunks again, from the same memory.
                        static const QByteArray chunks = endlessChunk().repeated(16);
                        // Filled up only when everything is gone, so the stream goes on at a chunk
                        // boundary. The 16 chunks hold 1 MB of data, and the assignment shares
                        // their memory instead of copying it.
                        client.out = chunks;
                        client.outSent = 0;
                    } else if (client.outSent == client.out.size()) {
                        client.out.clear();
                        client.outSent = 0;
                        // The offset belongs to the buffer just emptied; kept, it would slow down
                        // the next answer at a place that means nothing there.
                        client.trickleFrom = -1;
                    }
                    client.nextByte = Clock::now() + kTrickleInterval;
                    if (client.out.isEmpty() && client.closeWhenSent)
                        open = false;
                } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                    open = false;
                }
            }
            if (!open)
                gone.push_back(&client);
        }
        for (Client *client : gone) {
            ::close(client->fd);
            // Removed by address, since two clients have nothing else that is sure to tell them
            // apart. The descriptor is closed first because Client does not close it itself.
            clients.remove_if([client](const Client &c) { return &c == client; });
        }
    }
    // The connections still open at the end are closed here; the destructor does not know them.
    for (const Client &client : clients)
        ::close(client.fd);
}

// Takes what arrived apart into requests and answers each one complete; false when the
// connection is to be closed.
bool FakePrinterSystem::handleInput(Client &client)
{
    // What arrived may be part of a request or several of them, so this goes on until the input
    // runs out. Returning true with a request unfinished keeps its state in client for the next
    // read.
    for (;;) {
        if (client.stalled)
            return true;
        if (!client.haveHeaders) {
            const qsizetype end = client.in.indexOf("\r\n\r\n");
            if (end < 0)
                return true;
            // Split at the line feed alone; the carriage returns go with the trimming of each
            // line.
            const QList<QByteArray> lines = client.in.left(end).split('\n');
            // The 4 bytes are the blank line's end marks. What stays in the buffer is the start of
            // the body, or the next request.
            client.in.remove(0, end + 4);
            const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
            client.method = request.value(0);
            client.resource = request.value(1);
            client.chunked = false;
            client.length = 0;
            client.authorization.clear();
            client.body.clear();
            bool expectContinue = false;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    client.length = value.toLongLong();
                else if (name == "transfer-encoding" && value.toLower() == "chunked")
                    client.chunked = true;
                else if (name == "expect" && value.toLower() == "100-continue")
                    expectContinue = true;
                else if (name == "authorization")
                    client.authorization = value;
            }
            client.haveHeaders = true;
            // A client that sent this field may hold its body back until it gets this interim
            // answer, so it goes out before the body is complete.
            if (expectContinue)
                client.out += "HTTP/1.1 100 Continue\r\n\r\n";
        }

        bool complete = false;
        if (client.chunked) {
            for (;;) {
                const qsizetype lineEnd = client.in.indexOf("\r\n");
                if (lineEnd < 0)
                    break;
                bool ok = false;
                // Chunk sizes are hexadecimal: 1a means 26 bytes. Anything that is no number ends
                // the connection, as the start of the next chunk can no longer be found.
                const qsizetype size = client.in.left(lineEnd).trimmed().toLongLong(&ok, 16);
                if (!ok)
                    return false;
                // A chunk is taken only when it is there in full with the line end behind it. For
                // 5, a line end, hello and a line end, that is 1 + 2 + 5 + 2 = 10 bytes.
                if (client.in.size() < lineEnd + 2 + size + 2)
                    break;
                client.body.append(client.in.mid(lineEnd + 2, size));
                client.in.remove(0, lineEnd + 2 + size + 2);
                if (size == 0) {
                    complete = true;
                    break;
                }
            }
        } else {
            // Takes no more than this body still lacks. With a length of 10, 4 bytes already here
            // and 9 waiting, 6 are taken and 3 stay for the next request.
            const qsizetype wanted = client.length - client.body.size();
            const qsizetype taken = std::min(wanted, client.in.size());
            client.body.append(client.in.left(taken));
            client.in.remove(0, taken);
            complete = client.body.size() >= client.length;
        }

        // Tested before completeness, so the connection can break while the document is still on
        // its way. The operation is known by then, as it stands in the first 4 bytes of the body.
        if (m_behaviour == Behaviour::ClosesMidJob && operationOf(client.body) == IPP_OP_SEND_DOCUMENT
            && client.body.size() > kDocumentBegun)
            return false;
        if (!complete)
            return true;
        // Reset before answering, so the next turn of the loop reads the headers of a new request.
        // The body is moved out, which leaves an empty one behind.
        client.haveHeaders = false;
        answer(client, client.method, client.resource, std::exchange(client.body, {}));
    }
}

// Lets refuse() go first and answers normally if it declines. The behaviours that alter the answer
// itself then edit its bytes in out, whichever of the two wrote them.
void FakePrinterSystem::answer(Client &client, const QByteArray &method, const QByteArray &encoded, QByteArray body)
{
    // An interim 100 Continue or an earlier answer may still be in out, so the edits below search
    // from here and leave those alone.
    const qsizetype start = client.out.size();
    // Paths come percent-encoded, as a scheduler takes them.
    const QByteArray resource = QByteArray::fromPercentEncoding(encoded);
    if (!refuse(client, method, body))
        answerNormally(client, method, resource, std::move(body));
    // Counts each request that gets this far, including one that is left without an answer. For
    // ClosesThenSilent, serve() stalls every connection accepted once this is above 0.
    ++m_answers;
    const Behaviour behaviour = m_behaviour;
    if (behaviour == Behaviour::ClosesBetweenRequests) {
        // Closed once the answer is out; from now on it reads nothing, so the client's next
        // request finds the connection closed however soon it comes.
        ::shutdown(client.fd, SHUT_RD);
        client.closeWhenSent = true;
        // Over TCP the answer waits for the end of the connection and goes out with it, so
        // that a client that has the answer finds the connection closed; otherwise its next
        // request could go out before the close, which no client can tell from one the
        // scheduler read. (Nothing to do on a unix socket, which takes no such option.)
        const int corked = 1;
        ::setsockopt(client.fd, IPPROTO_TCP, TCP_CORK, &corked, sizeof corked);
    }
    if (behaviour == Behaviour::ClosesThenSilent) {
        // Said in the answer's head, as a scheduler that is going away says it.
        client.out.insert(client.out.indexOf("\r\n", start) + 2, "Connection: close\r\n");
        client.closeWhenSent = true;
    }
    if ((behaviour == Behaviour::HugeHead || behaviour == Behaviour::HugeHeaderLine) && client.out.size() > start) {
        // 2 MB of header lines, or one of 1 MB, between the status line and the rest of the
        // head.
        const qsizetype lineEnd = client.out.indexOf("\r\n", start) + 2;
        QByteArray filler;
        if (behaviour == Behaviour::HugeHeaderLine) {
            filler = "X-Filler: " + QByteArray(1024 * 1024, 'b') + "\r\n";
        } else {
            const QByteArray value(1000, 'a');
            // Each line is a little over 1000 bytes, so this makes about two thousand of them,
            // numbered so that no name repeats. They belong to the head, so Content-Length stays
            // right.
            for (int i = 0; filler.size() < 2 * 1024 * 1024; ++i)
                filler += "X-Filler-" + QByteArray::number(i) + ": " + value + "\r\n";
        }
        client.out.insert(lineEnd, filler);
    }
    // A stalled request has added nothing, so there is no line to slow down. If an earlier answer
    // is still trickling, its offset stays, and this answer behind it goes a byte at a time
    // anyway.
    if (behaviour == Behaviour::TricklesHeaderLine && client.out.size() > start && client.trickleFrom < 0) {
        // The status line goes at once; the header line after it, a byte at a time.
        const qsizetype lineEnd = client.out.indexOf("\r\n", start) + 2;
        // The 14 are the 12 bytes of the name with its colon and space, and the 2 of the line end;
        // with 386 letters the line comes to 400.
        client.out.insert(lineEnd, "X-Trickled: " + QByteArray(kTrickledLine - 14, 't') + "\r\n");
        client.trickleFrom = lineEnd;
    }
}

// True means that the answer is already in out and answerNormally() is skipped, so a refused
// request is neither recorded nor counted as a job. False may still leave a mark on the client, as
// AnswersTheJobLate does.
bool FakePrinterSystem::refuse(Client &client, const QByteArray &method, const QByteArray &body)
{
    // The length of 0 tells the client that no body follows. The fields passed in have to end with
    // their own line ends. It returns true so that a case can return it directly.
    const auto refusal = [&](const QByteArray &status, const QByteArray &fields) {
        client.out += "HTTP/1.1 " + status + "\r\nDate: " + httpDate() + "\r\n" + fields + "Content-Length: 0\r\n\r\n";
        return true;
    };
    // Only a POST carries an IPP message; for other methods the operation is 0, which matches none
    // of the cases below.
    const int operation = method == "POST" ? operationOf(body) : 0;
    switch (m_behaviour.load()) {
    case Behaviour::Redirects:
        return refusal("301 Moved Permanently", "Location: http://localhost:631/elsewhere\r\n");
    case Behaviour::AsksForPassword:
        return refusal("401 Unauthorized", "WWW-Authenticate: Basic realm=\"CUPS\"\r\n");
    case Behaviour::TakesPeerCredentials:
        if (provesPeer(client.fd, client.authorization))
            return false;
        [[fallthrough]];
    case Behaviour::RefusesPeerCredentials:
        return refusal("401 Unauthorized", "WWW-Authenticate: Basic realm=\"CUPS\", PeerCred\r\n");
    case Behaviour::ForbidsJobs:
        // Only creating a job is refused; for any other operation the left side is false and the
        // normal answer follows.
        return operation == IPP_OP_CREATE_JOB && refusal("403 Forbidden", {});
    case Behaviour::UpgradesOnJob:
        if (operation != IPP_OP_SEND_DOCUMENT)
            return false;
        // From here on serve() stalls every newly accepted connection, so a client that reconnects
        // after this answer hears nothing.
        m_upgradeAsked = true;
        return refusal("426 Upgrade Required", "Upgrade: TLS/1.2, TLS/1.1, TLS/1.0\r\nConnection: Upgrade\r\n");
    case Behaviour::EndlessAnswers:
        // Sends the head and a first chunk; serve() puts more chunks behind it whenever out runs
        // empty.
        client.out += "HTTP/1.1 200 OK\r\nDate: " + httpDate() + "\r\nContent-Type: "
            + (method == "GET" ? "application/vnd.cups-ppd" : "application/ipp")
            + "\r\nTransfer-Encoding: chunked\r\n\r\n" + endlessChunk();
        client.endless = true;
        return true;
    case Behaviour::AnswersTheJobLate:
        // The normal answer is put together right away, but serve() does not send it until the 4
        // seconds are over. By then the document has been read completely.
        if (operation == IPP_OP_SEND_DOCUMENT)
            client.holdUntil = Clock::now() + std::chrono::seconds(4);
        return false;
    default:
        return false;
    }
}

// Adds the state attributes and then thins out the printer attributes of the whole answer. It has
// to run after all others were added, or those would escape the filter.
void FakePrinterSystem::addPrinterState(ipp_t *answer, const QByteArray &request)
{
    const Behaviour behaviour = m_behaviour;
    const bool stopped = behaviour == Behaviour::StoppedWithoutMessage || behaviour == Behaviour::StoppedWithLongMessage;
    ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", stopped ? IPP_PSTATE_STOPPED : IPP_PSTATE_IDLE);
    static const char *const stoppedReasons[] = {"paused", "media-empty-error"};
    if (stopped)
        ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", 2, nullptr, stoppedReasons);
    else
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, "none");
    if (behaviour == Behaviour::StoppedWithLongMessage) {
        QByteArray message;
        {
            // Copied under the lock, so the text cannot change while the library reads it.
            const std::lock_guard lock(m_mutex);
            message = m_stateMessage;
        }
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr, message.constData());
    }
    // As a real scheduler does, only the attributes asked for (all without a list).
    ipp_t *parsed = ippNew();
    // Parsed a second time from the raw bytes, because ippAnswer() has already freed its own parse
    // by now.
    MemoryReader reader{&request};
    ippReadIO(&reader, readMemory, 1, nullptr, parsed);
    ipp_attribute_t *wanted = ippFindAttribute(parsed, "requested-attributes", IPP_TAG_KEYWORD);
    if (wanted && !ippContainsString(wanted, "all")) {
        // Collected first and deleted afterwards, since deleting an attribute during the walk
        // would pull it from under the iteration. Only the printer group is thinned out; the
        // charset and language stay.
        std::vector<ipp_attribute_t *> unwanted;
        for (ipp_attribute_t *attribute = ippFirstAttribute(answer); attribute; attribute = ippNextAttribute(answer)) {
            if (ippGetGroupTag(attribute) == IPP_TAG_PRINTER && !ippContainsString(wanted, ippGetName(attribute)))
                unwanted.push_back(attribute);
        }
        for (ipp_attribute_t *attribute : unwanted)
            ippDeleteAttribute(answer, attribute);
    }
    ippDelete(parsed);
}

void FakePrinterSystem::answerNormally(Client &client, const QByteArray &method, const QByteArray &resource,
                                       QByteArray body)
{
    const Behaviour behaviour = m_behaviour;
    QByteArray description;
    {
        // The lock covers only the note of the path and the copy of the description, so setPpd()
        // never waits for an answer to be built.
        const std::lock_guard lock(m_mutex);
        m_resources.append(resource);
        description = m_ppd;
    }
    if (method == "GET") {
        // The path is already decoded, so it is compared with the plain UTF-8 name: a queue called
        // Room 1 matches a request for Room%201.ppd.
        if (resource == "/printers/" + m_queue.toUtf8() + ".ppd") {
            ++m_ppdRequests;
            if (behaviour == Behaviour::WithholdsPpd) {
                // Nothing goes into out and serve() polls this client no more, so it waits on an
                // open connection. The request has been counted already.
                client.stalled = true;
                return;
            }
            client.out += response("200 OK", "application/vnd.cups-ppd", description);
        } else {
            client.out += response("404 Not Found", "text/plain", "not found");
        }
        return;
    }
    if (method != "POST") {
        client.out += response("400 Bad Request", "text/plain", "bad request");
        return;
    }
    // The document has arrived in full, but ippAnswer() is not reached, so it does not count as
    // received.
    if (behaviour == Behaviour::StallsOnJob && operationOf(body) == IPP_OP_SEND_DOCUMENT) {
        client.stalled = true;
        return;
    }
    // An IPP error travels inside the message: the HTTP status is 200 even when the operation was
    // not found or not supported.
    client.out += response("200 OK", "application/ipp", ippAnswer(body));
}

// Parses the request, takes out the few values it needs, builds the answer for the operation and
// returns it as bytes. A message that cannot be parsed still gets a proper answer, with the status
// for a bad request.
QByteArray FakePrinterSystem::ippAnswer(const QByteArray &body)
{
    ipp_t *request = ippNew();
    MemoryReader reader{&body};
    // The data state means that all attributes were read; the document of a Send-Document follows
    // them and is not looked at.
    const ipp_state_t state = ippReadIO(&reader, readMemory, 1, nullptr, request);
    const int operation = ippGetOperation(request);
    const int requestId = ippGetRequestId(request);
    QByteArray printerUri;
    bool lastDocument = false;
    if (ipp_attribute_t *uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI))
        printerUri = QByteArray::fromPercentEncoding(ippGetString(uri, 0, nullptr));
    if (ipp_attribute_t *last = ippFindAttribute(request, "last-document", IPP_TAG_BOOLEAN))
        lastDocument = ippGetBoolean(last, 0);
    // Freed only after the values were copied out, since the string from ippGetString() belongs to
    // the message.
    ippDelete(request);

    ipp_t *answer = ippNew();
    ippSetVersion(answer, 2, 0);
    // The answer repeats the ID of the request, by which a client matches the two.
    ippSetRequestId(answer, requestId);
    ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
    ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
    ipp_status_t status = IPP_STATUS_OK;
    const QByteArray queue = m_queue.toUtf8();
    const QByteArray uri = "ipp://localhost/printers/" + queue.toPercentEncoding();
    const auto addPrinter = [&] {
        // Starts a new printer group. Without it, the attributes of this printer would run into
        // those of the one listed before.
        ippAddSeparator(answer);
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, queue.constData());
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, uri.constData());
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "file:///dev/null");
        ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddBoolean(answer, IPP_TAG_PRINTER, "printer-is-shared", 0);
        ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL | CUPS_PRINTER_BW);
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, "Zanomi fake printer");
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr, "");
        ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-make-and-model", nullptr, "Zanomi fake printer");
        static const char *const sheets[] = {"none", "none"};
        ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "job-sheets-default", 2, nullptr, sheets);
        addPrinterState(answer, body);
    };
    const auto addJob = [&](int id) {
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", id);
        const QByteArray jobUri = "ipp://localhost/jobs/" + QByteArray::number(id);
        ippAddString(answer, IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr, jobUri.constData());
        ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
    };

    if (state != IPP_STATE_DATA) {
        status = IPP_STATUS_ERROR_BAD_REQUEST;
    } else {
        switch (operation) {
        case IPP_OP_CUPS_GET_PRINTERS:
            if (m_behaviour == Behaviour::ManyPrinters) {
                // Gives 20,000 printers with nothing but a name, Room00000 to Room19999. The
                // fake's own queue comes after them, so a client has to take the whole listing to
                // find it.
                for (int i = 0; i < 20000; ++i) {
                    ippAddSeparator(answer);
                    const QByteArray name = "Room" + QByteArray::number(i).rightJustified(5, '0');
                    ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name.constData());
                }
            }
            addPrinter();
            break;
        case IPP_OP_CUPS_GET_DEFAULT:
            addPrinter();
            break;
        case IPP_OP_GET_PRINTER_ATTRIBUTES:
            // Only the end of the URI is compared, so any scheme, host or port will do. Both sides
            // are in plain form, as printerUri was decoded above.
            if (printerUri.endsWith("/printers/" + queue))
                addPrinter();
            else
                status = IPP_STATUS_ERROR_NOT_FOUND;
            break;
        case IPP_OP_CREATE_JOB:
            ++m_jobsCreated;
            // Without a job ID the answer says 0 and the counter stays put; otherwise the number
            // is used and then moved on.
            addJob(m_behaviour == Behaviour::GivesNoJobId ? 0 : m_nextJobId++);
            break;
        case IPP_OP_SEND_DOCUMENT:
            // A job may come as several documents; only the one marked as the last counts.
            if (lastDocument)
                ++m_documentsReceived;
            // Names the job created last, whatever the request says: if the counter was 7,
            // Create-Job gave 7 and left 8, and 8 - 1 is 7 again.
            addJob(m_nextJobId - 1);
            break;
        case IPP_OP_CANCEL_JOB:
            ++m_jobsCancelled;
            break;
        case IPP_OP_GET_JOBS:
            break;
        default:
            status = IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED;
            break;
        }
    }
    ippSetStatusCode(answer, status);
    QByteArray encoded;
    // ippWriteIO() goes by the state of the message, and idle makes it begin with the header.
    ippSetState(answer, IPP_STATE_IDLE);
    ippWriteIO(&encoded, appendMemory, 1, nullptr, answer);
    // The client library frees the strings of a message one at a time from a pool it keeps
    // sorted, which for a listing of 20,000 printers takes longer than the time the program
    // gives the printer system when every move is checked (the sanitizer build): such an
    // answer is freed with the fake, after the run it is for.
    if (m_behaviour == Behaviour::ManyPrinters && operation == IPP_OP_CUPS_GET_PRINTERS)
        m_keptAnswers.push_back(answer);
    else
        ippDelete(answer);
    return encoded;
}

} // namespace zanomi
