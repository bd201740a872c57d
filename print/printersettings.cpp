// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/printersettings.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "printer/printerpage.h"

namespace zanomi {

namespace {

// The program only ever asks for A4; any other code is no paper it knows.
QPageSize pageSizeForCode(int paperCode)
{
    return paperCode == kPaperA4 ? QPageSize(QPageSize::A4) : QPageSize();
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
    // The print support asks the printer system for the queues, the default and the chosen
    // printer's PPD, without any time limit: a scheduler that hangs would keep the window from
    // coming up for minutes. So the same is asked first within the printer system's time limit
    // (printer/printerpage.h), and the print support only once that has been answered. It is
    // loaded only for the printer chosen, and not at all without one.
    const PrinterPage page(presetName);
    m_printerSystemSilent = page.printerSystemSilent();
    if (!page.hasPrinter())
        return;
    const QPrinterInfo info = QPrinterInfo::printerInfo(page.printerName());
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
    return pageLayoutMetric(printableLayout(m_printer->pageLayout()), m_printer->resolution(), code);
}

QRect PrinterSettings::printableArea() const
{
    if (!m_printer)
        return {};
    return printableAreaInTenthsMm(printableLayout(m_printer->pageLayout()));
}

QPrinter &PrinterSettings::printer()
{
    Q_ASSERT(m_printer);
    return *m_printer;
}

} // namespace zanomi
