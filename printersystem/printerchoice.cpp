// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/printerchoice.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QHash>
#include <QStringList>
#include <QUrl>

#include "printersystem/cupslibrary.h"
#include "printersystem/printersystemconnection.h"

namespace zanomi {

namespace {

struct Destination
{
    QByteArray queue;
    QByteArray instance;
    PrinterOptions options;
    bool stopped = false;
    bool acceptingJobs = true;
};

// The client library compares destination and option names ignoring the case of ASCII
// letters.
QByteArray nameKey(const QByteArray &name)
{
    return name.toLower();
}

QString idOf(const Destination &destination)
{
    QString id = QString::fromLocal8Bit(destination.queue);
    if (!destination.instance.isEmpty())
        id += u'/' + QString::fromLocal8Bit(destination.instance);
    return id;
}

// The scheduler's queues and the instances saved for them, each found by its name at once:
// a file may name tens of thousands.
class Destinations
{
public:
    std::vector<Destination> list;

    // Adds a queue of the scheduler's, in the state the scheduler gave; false when it is
    // there already.
    bool addQueue(const QByteArray &queue, bool stopped = false, bool acceptingJobs = true)
    {
        const QByteArray key = keyOf(queue, {});
        if (m_index.contains(key))
            return false;
        m_index.insert(key, qsizetype(list.size()));
        list.push_back({queue, {}, {}, stopped, acceptingJobs});
        return true;
    }

    Destination *find(const QByteArray &queue, const QByteArray &instance)
    {
        const auto found = m_index.constFind(keyOf(queue, instance));
        return found == m_index.cend() ? nullptr : &list[size_t(*found)];
    }

    // The destination of a queue's instance, made from the queue's as it stands when the
    // instance is first named; null when the scheduler has no such queue.
    Destination *instanceOf(const QByteArray &queue, const QByteArray &instance)
    {
        if (Destination *destination = find(queue, instance))
            return destination;
        const Destination *ofQueue = find(queue, {});
        if (!ofQueue)
            return nullptr;
        const qsizetype queueAt = ofQueue - list.data();
        const qsizetype at = qsizetype(list.size());
        list.push_back({ofQueue->queue, instance, {}, ofQueue->stopped, ofQueue->acceptingJobs});
        m_index.insert(keyOf(queue, instance), at);
        // The queue's options as they stand now (the list may have moved).
        const PrinterOptions options = list[size_t(queueAt)].options;
        for (const auto &[name, value] : options)
            setOption(list[size_t(at)], name, value);
        return &list[size_t(at)];
    }

    // Sets an option of a destination of the list, replacing one of the same name.
    void setOption(Destination &destination, const QByteArray &name, const QByteArray &value)
    {
        const qsizetype at = &destination - list.data();
        const QByteArray key = QByteArray::number(at) + '/' + nameKey(name);
        if (const auto found = m_optionIndex.constFind(key); found != m_optionIndex.cend()) {
            destination.options[size_t(*found)].second = value;
            return;
        }
        m_optionIndex.insert(key, qsizetype(destination.options.size()));
        destination.options.emplace_back(name, value);
    }

private:
    // A queue's name holds no slash.
    static QByteArray keyOf(const QByteArray &queue, const QByteArray &instance)
    {
        return nameKey(queue) + '/' + nameKey(instance);
    }

    QHash<QByteArray, qsizetype> m_index;
    // Where each option of a destination stands in its options, by the destination's place
    // in the list and the option's name in small letters.
    QHash<QByteArray, qsizetype> m_optionIndex;
};

// The options of a saved line ("sides=two-sided-long-edge copies=2"), split as CUPS splits
// them (quotes, backslashes, lists in braces); without the client library, none.
PrinterOptions parseOptions(const QByteArray &text)
{
    PrinterOptions parsed;
    const CupsLibrary *cups = cupsLibrary();
    if (!cups || text.isEmpty())
        return parsed;
    cups_option_t *options = nullptr;
    const int count = cups->parseOptions(text.constData(), 0, &options);
    for (int i = 0; i < count; ++i)
        parsed.emplace_back(options[i].name, options[i].value);
    cups->freeOptions(count, options);
    return parsed;
}

// One "Dest" or "Default" line of an lpoptions file.
struct SavedLine
{
    bool isDefault = false;
    QByteArray queue;
    QByteArray instance;
    QByteArray options;
};

// The most of an lpoptions file that is read. The file holds a line for each printer and
// instance someone saved options for, some hundred bytes each: thousands of them stay far
// below a mebibyte. Of a larger file, which no one wrote by hand or with lpoptions, the
// lines within its first mebibyte count, as far as lp would have read them too.
constexpr qsizetype kSavedOptionsLimit = 1024 * 1024;
// The longest line, as the client library reads one: the rest of a longer line is dropped.
constexpr qsizetype kSavedLineLimit = 8191;

// The head of an lpoptions file, whole lines up to the limit; nothing when it is no regular
// file (a device such as /dev/zero, a pipe that no one writes to, a folder), which is opened
// without waiting on it and never read.
QByteArray savedOptionsText(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray text;
    struct stat status = {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // One byte past the limit tells whether the file goes on.
        text.resize(kSavedOptionsLimit + 1);
        qsizetype got = 0;
        while (got < text.size()) {
            const ssize_t piece = ::read(fd, text.data() + got, size_t(text.size() - got));
            if (piece < 0 && errno == EINTR)
                continue;
            if (piece <= 0)
                break;
            got += piece;
        }
        text.truncate(got);
        if (got > kSavedOptionsLimit)
            text.truncate(text.lastIndexOf('\n', kSavedOptionsLimit - 1) + 1);
    }
    ::close(fd);
    return text;
}

// The Dest and Default lines of an lpoptions file, in its order.
std::vector<SavedLine> savedLines(const QByteArray &path)
{
    std::vector<SavedLine> lines;
    const QByteArray text = savedOptionsText(path);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(start, std::min(end - start, kSavedLineLimit)).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Words are parted by any blank, a tab as well as a space, as the client library reads
        // the file.
        qsizetype keywordEnd = 0;
        while (keywordEnd < line.size() && !std::isspace(uchar(line.at(keywordEnd))))
            ++keywordEnd;
        const QByteArray keyword = nameKey(line.left(keywordEnd));
        if (keyword != "dest" && keyword != "default")
            continue;
        const QByteArray rest = line.mid(keywordEnd).trimmed();
        qsizetype nameEnd = 0;
        while (nameEnd < rest.size() && !std::isspace(uchar(rest.at(nameEnd))))
            ++nameEnd;
        const QByteArray name = rest.left(nameEnd);
        if (name.isEmpty())
            continue;
        SavedLine saved;
        saved.isDefault = keyword == "default";
        const qsizetype slash = name.indexOf('/');
        saved.queue = slash < 0 ? name : name.left(slash);
        saved.instance = slash < 0 ? QByteArray() : name.mid(slash + 1);
        saved.options = rest.mid(nameEnd).trimmed();
        lines.push_back(std::move(saved));
    }
    return lines;
}

// The system's lpoptions file, then the user's, which overrides it.
std::vector<QByteArray> savedOptionFiles()
{
    const char *serverRoot = std::getenv("CUPS_SERVERROOT");
    std::vector<QByteArray> files{QByteArray(serverRoot ? serverRoot : "/etc/cups") + "/lpoptions"};
    if (const char *home = std::getenv("HOME"))
        files.push_back(QByteArray(home) + "/.cups/lpoptions");
    return files;
}

// Adds what the lpoptions files save to the scheduler's queues: instances and options, never
// queues of their own. Returns the default they name, if any, also when that is no queue of
// the scheduler's: as lp and lpstat take it, the first "Default" line of the user's file,
// else the first of the system's.
std::optional<std::pair<QByteArray, QByteArray>> applySavedLines(Destinations &destinations)
{
    std::optional<std::pair<QByteArray, QByteArray>> savedDefault;
    for (const QByteArray &file : savedOptionFiles()) {
        std::optional<std::pair<QByteArray, QByteArray>> fileDefault;
        for (const SavedLine &line : savedLines(file)) {
            if (line.isDefault && !fileDefault)
                fileDefault.emplace(line.queue, line.instance);
            Destination *destination = destinations.instanceOf(line.queue, line.instance);
            if (!destination)
                continue;
            for (const auto &[name, value] : parseOptions(line.options))
                destinations.setOption(*destination, name, value);
        }
        if (fileDefault)
            savedDefault = std::move(fileDefault);
    }
    return savedDefault;
}

// The default named by LPDEST or PRINTER ("lp" names none), as "queue[/instance]". LPDEST
// counts once it is set, also when empty (it then names no destination), as for lp.
std::optional<QByteArray> environmentDefault()
{
    if (const char *destination = std::getenv("LPDEST"))
        return QByteArray(destination);
    const char *printer = std::getenv("PRINTER");
    if (printer && qstrcmp(printer, "lp") != 0)
        return QByteArray(printer);
    return std::nullopt;
}

// A queue as an answer lists it: its name and its state.
struct ListedQueue
{
    QByteArray name;
    bool stopped = false;
    bool acceptingJobs = true;
};

// The queues of an answer, in its order: each printer group's printer-name, with the state
// the group gives for it.
std::vector<ListedQueue> listedQueues(const CupsLibrary &cups, ipp_t *answer)
{
    std::vector<ListedQueue> queues;
    if (cups.ippGetStatusCode(answer) > IPP_STATUS_OK_CONFLICTING)
        return queues;
    std::optional<ListedQueue> group;
    const auto endGroup = [&] {
        if (group && !group->name.isEmpty())
            queues.push_back(std::move(*group));
        group.reset();
    };
    for (ipp_attribute_t *attribute = cups.ippFirstAttribute(answer); attribute;
         attribute = cups.ippNextAttribute(answer)) {
        const char *name = cups.ippGetName(attribute);
        if (!name || cups.ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
            endGroup(); // a separator or another group ends the printer's
            continue;
        }
        if (!group)
            group.emplace();
        if (qstrcmp(name, "printer-name") == 0 && cups.ippGetValueTag(attribute) == IPP_TAG_NAME) {
            if (const char *value = cups.ippGetString(attribute, 0, nullptr))
                group->name = value;
        } else if (qstrcmp(name, "printer-state") == 0 && cups.ippGetValueTag(attribute) == IPP_TAG_ENUM) {
            group->stopped = cups.ippGetInteger(attribute, 0) == IPP_PSTATE_STOPPED;
        } else if (qstrcmp(name, "printer-is-accepting-jobs") == 0
                   && cups.ippGetValueTag(attribute) == IPP_TAG_BOOLEAN) {
            group->acceptingJobs = cups.ippGetBoolean(attribute, 0) != 0;
        }
    }
    endGroup();
    return queues;
}

// Asks the scheduler (CUPS-Get-Printers, CUPS-Get-Default) for its printers or its default
// one; nothing when it answered with an error, as a scheduler without printers does.
std::vector<ListedQueue> askQueues(PrinterSystemConnection &connection, ipp_op_t operation)
{
    const CupsLibrary &cups = *connection.cups();
    ipp_t *request = cups.ippNewRequest(operation);
    static const char *const attributes[] = {"printer-name", "printer-state", "printer-is-accepting-jobs"};
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       int(std::size(attributes)), nullptr, attributes);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.user());
    ipp_t *answer = connection.request(request, "/");
    if (!answer)
        return {};
    std::vector<ListedQueue> queues = listedQueues(cups, answer);
    cups.ippDelete(answer);
    return queues;
}

} // namespace

PrinterDestinations printerDestinations(PrinterSystemConnection &connection)
{
    PrinterDestinations result;
    if (!connection.http()) {
        // No scheduler at all is a machine without printers; one that never answers is not.
        result.silent = connection.gaveUp();
        return result;
    }

    Destinations destinations;
    for (const ListedQueue &queue : askQueues(connection, IPP_OP_CUPS_GET_PRINTERS))
        destinations.addQueue(queue.name, queue.stopped, queue.acceptingJobs);
    if (connection.gaveUp()) {
        result.silent = true;
        return result;
    }
    // No list, and no answer that says there is none: refused, or an answer nobody can read.
    if (destinations.list.empty() && connection.httpStatus() != HTTP_STATUS_OK) {
        result.refused = true;
        return result;
    }

    const std::optional<std::pair<QByteArray, QByteArray>> savedDefault = applySavedLines(destinations);

    // The environment's default counts, else the saved one, else the scheduler's; as for lp
    // and lpstat, one that names no queue leaves no default rather than falling back. An
    // instance named there is the queue's, with its options, even when no file saves it.
    std::optional<std::pair<QByteArray, QByteArray>> named = savedDefault;
    if (const std::optional<QByteArray> fromEnvironment = environmentDefault()) {
        const DestinationName name = destinationName(QString::fromLocal8Bit(*fromEnvironment));
        named.emplace(name.queue, name.instance);
    }
    if (!named && !destinations.list.empty()) {
        const std::vector<ListedQueue> scheduler = askQueues(connection, IPP_OP_CUPS_GET_DEFAULT);
        if (connection.gaveUp()) {
            result.silent = true;
            return result;
        }
        if (!scheduler.empty())
            named.emplace(scheduler.front().name, QByteArray());
    }
    std::optional<QString> defaultId;
    if (named && !named->first.isEmpty()) {
        if (const Destination *destination = destinations.instanceOf(named->first, named->second))
            defaultId = idOf(*destination);
    }

    std::ranges::sort(destinations.list, [](const Destination &a, const Destination &b) {
        if (const int byQueue = qstricmp(a.queue.constData(), b.queue.constData()))
            return byQueue < 0;
        return qstricmp(a.instance.constData(), b.instance.constData()) < 0;
    });
    for (Destination &destination : destinations.list)
        result.list.push_back(
            {idOf(destination), std::move(destination.options), destination.stopped, destination.acceptingJobs});
    result.defaultId = defaultId.value_or(QString());
    return result;
}

PrinterChoice chooseProgramPrinter(PrinterSystemConnection &connection, const QString &presetName)
{
    const PrinterDestinations destinations = printerDestinations(connection);
    PrinterChoice choice;
    choice.silent = destinations.silent;
    choice.anyListed = !destinations.list.empty();
    if (destinations.refused)
        choice.refusal = printerSystemRefusalMessage(connection, {}, true);
    const auto chosen = [&](const QString &id) {
        choice.id = id;
        const auto found = std::ranges::find(destinations.list, id, &PrinterDestination::id);
        if (found != destinations.list.end())
            choice.savedOptions = found->savedOptions;
        return choice;
    };
    for (const PrinterDestination &destination : destinations.list) {
        if (!destination.id.isEmpty() && presetName.contains(destination.id, Qt::CaseInsensitive))
            return chosen(destination.id);
    }
    return chosen(destinations.defaultId);
}

PrinterOptions savedPrinterOptions(const QString &id)
{
    const DestinationName name = destinationName(id);
    Destinations destinations;
    destinations.addQueue(name.queue);
    applySavedLines(destinations);
    const Destination *destination = destinations.find(name.queue, name.instance);
    return (destination ? destination : &destinations.list.front())->options;
}

DestinationName destinationName(const QString &id)
{
    // Split as the print dialog splits it, so both reach the same queue.
    const QStringList parts = id.split(u'/');
    DestinationName name;
    name.queue = parts.at(0).toUtf8();
    if (parts.size() > 1)
        name.instance = parts.at(1).toUtf8();
    return name;
}

QByteArray queueResource(const QByteArray &queue)
{
    // As it stands: the client library percent-encodes the path of every request it sends
    // (blanks, '%', bytes beyond ASCII) and the scheduler decodes it, so a path encoded here
    // would arrive encoded twice.
    return "/printers/" + queue;
}

QByteArray queueUri(const QByteArray &queue)
{
    // A URI inside a request goes out as written: encoded here, once, as the scheduler reads it.
    return "ipp://localhost/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(queue), "!$&'()*+,;=:@");
}

} // namespace zanomi
