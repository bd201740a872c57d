// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/printersettings.h"

#include <cups/cups.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "print/printersystem.h"

namespace zanomi {

namespace {

constexpr int kStoredResolution = 600;

// The printer's real printable area: the sheet less the margins the device cannot reach.
// The printer itself is set to full-page mode, which would report the whole sheet.
QPageLayout printableLayout(const QPrinter &printer)
{
    QPageLayout layout = printer.pageLayout();
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    return layout;
}

// The program only ever asks for A4; any other code is no paper it knows.
QPageSize pageSizeForCode(int paperCode)
{
    return paperCode == kPaperA4 ? QPageSize(QPageSize::A4) : QPageSize();
}

// The printer system's destinations as the print support names them ("queue" or
// "queue/instance"), in the system's order, and the one the print support takes for the
// default (the last default queue, or the first default instance).
struct Destinations
{
    QStringList ids;
    QString defaultId;
    bool silent = false; // the printer system did not answer in time
};

Destinations printerDestinations()
{
    Destinations result;
    const PrinterSystemConnection connection;
    if (!connection.http()) {
        // No scheduler at all is a machine without printers; one that never answers is not.
        result.silent = connection.gaveUp();
        return result;
    }
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(connection.http(), &dests);
    if (connection.gaveUp()) {
        cupsFreeDests(count, dests);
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
    cupsFreeDests(count, dests);
    return result;
}

// The names come from one request to the printer system. The print support (a plugin that
// asks the system again for every printer it describes) is loaded only for the printer
// chosen, and not at all on a machine without printers.
QPrinterInfo choosePrinter(const Destinations &destinations, const QString &presetName)
{
    for (const QString &id : destinations.ids) {
        if (!id.isEmpty() && presetName.contains(id, Qt::CaseInsensitive))
            return QPrinterInfo::printerInfo(id);
    }
    if (destinations.defaultId.isEmpty())
        return QPrinterInfo();
    return QPrinterInfo::printerInfo(destinations.defaultId);
}

} // namespace

PrinterSettings::PrinterSettings()
{
    selectPrinter();
}

PrinterSettings::~PrinterSettings() = default;

void PrinterSettings::selectPrinter(const QString &presetName)
{
    m_printer.reset();
    const Destinations destinations = printerDestinations();
    m_printerSystemSilent = destinations.silent;
    if (destinations.silent)
        return;
    const QPrinterInfo info = choosePrinter(destinations, presetName);
    if (info.isNull())
        return;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // The stored settings: portrait, A4, 600 dpi, one copy. Pages are laid out from the
    // sheet's corner, so the printer must not shift them by its margins.
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setResolution(kStoredResolution);
    printer->setCopyCount(1);
    printer->setFullPage(true);
    m_printer = std::move(printer);
}

bool PrinterSettings::hasPrinter() const
{
    return m_printer != nullptr;
}

QString PrinterSettings::printerName() const
{
    return m_printer ? m_printer->printerName() : QString();
}

bool PrinterSettings::SelectPaper(int paperCode)
{
    if (!m_printer)
        return false;
    const QPageSize wanted = pageSizeForCode(paperCode);
    if (!wanted.isValid())
        return false;
    m_printer->setPageSize(wanted);
    return m_printer->pageLayout().pageSize().isEquivalentTo(wanted);
}

int PrinterSettings::PrinterMetric(int code) const
{
    if (!m_printer)
        return 0;
    const QPageLayout layout = printableLayout(*m_printer);
    const QRect paper = layout.fullRectPixels(m_printer->resolution());
    const QRect printable = layout.paintRectPixels(m_printer->resolution());
    switch (code) {
    case kLogPixelsX: return m_printer->resolution();
    case kLogPixelsY: return m_printer->resolution();
    case kPhysicalWidth: return paper.width();
    case kPhysicalHeight: return paper.height();
    case kHorzRes: return printable.width();
    case kVertRes: return printable.height();
    case kPhysicalOffsetY: return printable.top();
    case kPhysicalOffsetX: return printable.left();
    default: return 0;
    }
}

QRect PrinterSettings::printableArea() const
{
    if (!m_printer)
        return {};
    const QRectF mm = printableLayout(*m_printer).paintRect(QPageLayout::Millimeter);
    return QRect(QPoint(int(mm.left() * 10), int(mm.top() * 10)),
                 QPoint(int(mm.right() * 10) - 1, int(mm.bottom() * 10) - 1));
}

QPrinter &PrinterSettings::printer()
{
    Q_ASSERT(m_printer);
    return *m_printer;
}

} // namespace zanomi
