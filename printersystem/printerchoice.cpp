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
        const qsizetype keywordEnd = line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ');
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

// Adds what the lpoptions files save to the scheduler's queues: instances (which start from
// their queue's options as they stand when first named) and options, never queues of their
// own. Returns the destination the last "Default" line names, if any.
std::optional<std::pair<QByteArray, QByteArray>> applySavedLines(std::vector<Destination> &destinations)
{
    std::optional<std::pair<QByteArray, QByteArray>> savedDefault;
    for (const QByteArray &file : savedOptionFiles()) {
        for (const SavedLine &line : savedLines(file)) {
            const Destination *queue = findDestination(destinations, line.queue, {});
            if (!queue)
                continue;
            Destination *destination = findDestination(destinations, line.queue, line.instance);
            if (!destination) {
                destinations.push_back({queue->queue, line.instance, queue->options});
                destination = &destinations.back();
            }
            for (const auto &[name, value] : parseOptions(line.options))
                setOption(destination->options, name, value);
            if (line.isDefault)
                savedDefault.emplace(destination->queue, destination->instance);
        }
    }
    return savedDefault;
}

// The default named by LPDEST or PRINTER ("lp" names none), as "queue[/instance]".
QByteArray environmentDefault()
{
    if (const char *destination = std::getenv("LPDEST"))
        return destination;
    const char *printer = std::getenv("PRINTER");
    if (printer && qstrcmp(printer, "lp") != 0)
        return printer;
    return {};
}

// The printer-name attributes of an answer, in its order.
std::vector<QByteArray> printerNames(const CupsLibrary &cups, ipp_t *answer)
{
    std::vector<QByteArray> names;
    if (cups.ippGetStatusCode(answer) > IPP_STATUS_OK_CONFLICTING)
        return names;
    for (ipp_attribute_t *attribute = cups.ippFirstAttribute(answer); attribute;
         attribute = cups.ippNextAttribute(answer)) {
        const char *name = cups.ippGetName(attribute);
        if (cups.ippGetGroupTag(attribute) == IPP_TAG_PRINTER && name && qstrcmp(name, "printer-name") == 0
            && cups.ippGetValueTag(attribute) == IPP_TAG_NAME) {
            if (const char *value = cups.ippGetString(attribute, 0, nullptr))
                names.emplace_back(value);
        }
    }
    return names;
}

// Asks the scheduler (CUPS-Get-Printers, CUPS-Get-Default) for the names of its printers or
// its default one; nothing when it answered with an error, as a scheduler without printers does.
std::vector<QByteArray> askPrinterNames(PrinterSystemConnection &connection, ipp_op_t operation)
{
    const CupsLibrary &cups = *connection.cups();
    ipp_t *request = cups.ippNewRequest(operation);
    static const char *const attributes[] = {"printer-name"};
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, attributes);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.user());
    ipp_t *answer = connection.request(request, "/");
    if (!answer)
        return {};
    std::vector<QByteArray> names = printerNames(cups, answer);
    cups.ippDelete(answer);
    return names;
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
    for (const QByteArray &queue : askPrinterNames(connection, IPP_OP_CUPS_GET_PRINTERS)) {
        if (const QByteArray key = queue.toLower(); !seen.contains(key)) {
            seen.insert(key);
            destinations.push_back({queue, {}, {}});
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
    std::ranges::sort(destinations, [](const Destination &a, const Destination &b) {
        if (const int byQueue = qstricmp(a.queue.constData(), b.queue.constData()))
            return byQueue < 0;
        return qstricmp(a.instance.constData(), b.instance.constData()) < 0;
    });

    // The environment's default counts (even one that names no destination), else the saved
    // one, else the scheduler's.
    const QByteArray fromEnvironment = environmentDefault();
    const Destination *defaultDestination = nullptr;
    if (!fromEnvironment.isEmpty()) {
        const DestinationName name = destinationName(QString::fromLocal8Bit(fromEnvironment));
        defaultDestination = findDestination(destinations, name.queue, name.instance);
    } else if (savedDefault) {
        defaultDestination = findDestination(destinations, savedDefault->first, savedDefault->second);
    } else if (!destinations.empty()) {
        const std::vector<QByteArray> names = askPrinterNames(connection, IPP_OP_CUPS_GET_DEFAULT);
        if (connection.gaveUp()) {
            result.silent = true;
            return result;
        }
        if (!names.empty())
            defaultDestination = findDestination(destinations, names.front(), {});
    }

    for (const Destination &destination : destinations)
        result.list.push_back({idOf(destination), destination.options});
    if (defaultDestination)
        result.defaultId = idOf(*defaultDestination);
    return result;
}

PrinterChoice chooseProgramPrinter(PrinterSystemConnection &connection, const QString &presetName)
{
    const PrinterDestinations destinations = printerDestinations(connection);
    PrinterChoice choice;
    choice.silent = destinations.silent;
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
    // What a path may not hold as it is (spaces, '%', '#', '?', bytes beyond ASCII) is
    // percent-encoded; the scheduler decodes it.
    return "/printers/" + QUrl::toPercentEncoding(QString::fromUtf8(queue), "!$&'()*+,;=:@");
}

QByteArray queueUri(const QByteArray &queue)
{
    return "ipp://localhost" + queueResource(queue);
}

} // namespace zanomi
