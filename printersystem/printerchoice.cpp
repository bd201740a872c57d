// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/printerchoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include <QFile>
#include <QSet>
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

// The client library compares destination names ignoring the case of ASCII letters.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return qstricmp(a.constData(), b.constData()) == 0;
}

Destination *findDestination(std::vector<Destination> &destinations, const QByteArray &queue,
                             const QByteArray &instance)
{
    const auto found = std::ranges::find_if(destinations, [&](const Destination &d) {
        return sameName(d.queue, queue) && sameName(d.instance, instance);
    });
    return found == destinations.end() ? nullptr : &*found;
}

QString idOf(const Destination &destination)
{
    QString id = QString::fromLocal8Bit(destination.queue);
    if (!destination.instance.isEmpty())
        id += u'/' + QString::fromLocal8Bit(destination.instance);
    return id;
}

void setOption(PrinterOptions &options, const QByteArray &name, const QByteArray &value)
{
    const auto same = std::ranges::find_if(options, [&](const auto &option) { return sameName(option.first, name); });
    if (same != options.end())
        same->second = value;
    else
        options.emplace_back(name, value);
}

// The options of a saved line ("sides=two-sided-long-edge copies=2"), split as CUPS splits
// them (quotes, backslashes, lists in braces); without the client library, none.
PrinterOptions parseOptions(const QByteArray &text)
{
    PrinterOptions parsed;
    const CupsLibrary *cups = cupsLibrary();
    if (!cups)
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

std::vector<SavedLine> savedLines(const QByteArray &path)
{
    std::vector<SavedLine> lines;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Words are parted by any blank, a tab as well as a space, as the client library reads
        // the file.
        qsizetype keywordEnd = 0;
        while (keywordEnd < line.size() && !std::isspace(uchar(line.at(keywordEnd))))
            ++keywordEnd;
        const QByteArray keyword = line.left(keywordEnd);
        if (!sameName(keyword, "dest") && !sameName(keyword, "default"))
            continue;
        const QByteArray rest = line.mid(keywordEnd).trimmed();
        qsizetype nameEnd = 0;
        while (nameEnd < rest.size() && !std::isspace(uchar(rest.at(nameEnd))))
            ++nameEnd;
        const QByteArray name = rest.left(nameEnd);
        if (name.isEmpty())
            continue;
        SavedLine saved;
        saved.isDefault = sameName(keyword, "default");
        const qsizetype slash = name.indexOf('/');
        saved.queue = slash < 0 ? name : name.left(slash);
        saved.instance = slash < 0 ? QByteArray() : name.mid(slash + 1);
        saved.options = rest.mid(nameEnd).trimmed();
        lines.push_back(saved);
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

// The destination of a queue's instance, made from the queue's as it stands when the instance
// is first named; null when the scheduler has no such queue.
Destination *instanceOf(std::vector<Destination> &destinations, const QByteArray &queue, const QByteArray &instance)
{
    if (Destination *destination = findDestination(destinations, queue, instance))
        return destination;
    const Destination *ofQueue = findDestination(destinations, queue, {});
    if (!ofQueue)
        return nullptr;
    Destination ofInstance = *ofQueue;
    ofInstance.instance = instance;
    destinations.push_back(std::move(ofInstance));
    return &destinations.back();
}

// Adds what the lpoptions files save to the scheduler's queues: instances and options, never
// queues of their own. Returns what the last "Default" line names, if any, also when that is
// no queue of the scheduler's.
std::optional<std::pair<QByteArray, QByteArray>> applySavedLines(std::vector<Destination> &destinations)
{
    std::optional<std::pair<QByteArray, QByteArray>> savedDefault;
    for (const QByteArray &file : savedOptionFiles()) {
        for (const SavedLine &line : savedLines(file)) {
            if (line.isDefault)
                savedDefault.emplace(line.queue, line.instance);
            Destination *destination = instanceOf(destinations, line.queue, line.instance);
            if (!destination)
                continue;
            for (const auto &[name, value] : parseOptions(line.options))
                setOption(destination->options, name, value);
        }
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

    std::vector<Destination> destinations;
    // A scheduler may have thousands of queues: each name is looked up once, not in the list.
    QSet<QByteArray> seen;
    for (ListedQueue &queue : askQueues(connection, IPP_OP_CUPS_GET_PRINTERS)) {
        if (const QByteArray key = queue.name.toLower(); !seen.contains(key)) {
            seen.insert(key);
            destinations.push_back({std::move(queue.name), {}, {}, queue.stopped, queue.acceptingJobs});
        }
    }
    if (connection.gaveUp()) {
        result.silent = true;
        return result;
    }
    // No list, and no answer that says there is none: refused, or an answer nobody can read.
    if (destinations.empty() && connection.httpStatus() != HTTP_STATUS_OK) {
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
    if (!named && !destinations.empty()) {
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
        if (const Destination *destination = instanceOf(destinations, named->first, named->second))
            defaultId = idOf(*destination);
    }

    std::ranges::sort(destinations, [](const Destination &a, const Destination &b) {
        if (const int byQueue = qstricmp(a.queue.constData(), b.queue.constData()))
            return byQueue < 0;
        return qstricmp(a.instance.constData(), b.instance.constData()) < 0;
    });
    for (const Destination &destination : destinations)
        result.list.push_back({idOf(destination), destination.options, destination.stopped, destination.acceptingJobs});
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
    std::vector<Destination> destinations{{name.queue, {}, {}}};
    applySavedLines(destinations);
    const Destination *destination = findDestination(destinations, name.queue, name.instance);
    return (destination ? destination : &destinations.front())->options;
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
