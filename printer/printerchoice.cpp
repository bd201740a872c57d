// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printer/printerchoice.h"

#include <QStringList>

#include "printer/cupslibrary.h"
#include "printer/printersystem.h"

namespace zanomi {

namespace {

// The printer system's destinations as the print dialog names them, in the system's order,
// and the one the dialog takes for the default (the last default queue, or the first default
// instance).
struct Destinations
{
    QStringList ids;
    QString defaultId;
    bool silent = false;
};

Destinations printerDestinations(const PrinterSystemConnection &connection)
{
    Destinations result;
    if (!connection.http()) {
        // No scheduler at all is a machine without printers; one that never answers is not.
        result.silent = connection.gaveUp();
        return result;
    }
    const CupsLibrary &cups = *connection.cups();
    cups_dest_t *dests = nullptr;
    const int count = cups.getDests(connection.http(), &dests);
    if (connection.gaveUp()) {
        cups.freeDests(count, dests);
        result.silent = true;
        return result;
    }
    const auto idOf = [](const cups_dest_t &dest) {
        QString id = QString::fromLocal8Bit(dest.name);
        if (dest.instance)
            id += u'/' + QString::fromLocal8Bit(dest.instance);
        return id;
    };
    for (int i = 0; i < count; ++i)
        result.ids.append(idOf(dests[i]));
    for (int i = 0; i < count; ++i) {
        if (dests[i].is_default) {
            result.defaultId = result.ids.at(i);
            if (dests[i].instance)
                break;
        }
    }
    cups.freeDests(count, dests);
    return result;
}

} // namespace

PrinterChoice chooseProgramPrinter(const PrinterSystemConnection &connection, const QString &presetName)
{
    const Destinations destinations = printerDestinations(connection);
    PrinterChoice choice;
    choice.silent = destinations.silent;
    for (const QString &id : destinations.ids) {
        if (!id.isEmpty() && presetName.contains(id, Qt::CaseInsensitive)) {
            choice.id = id;
            return choice;
        }
    }
    choice.id = destinations.defaultId;
    return choice;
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

} // namespace zanomi
