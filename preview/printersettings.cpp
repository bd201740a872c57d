// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/printersettings.h"

#include <algorithm>
#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QPrinter>
#include <QPrinterInfo>

#include "printersystem/cupslibrary.h"
#include "printersystem/pagegeometry.h"

namespace zanomi {

namespace {

// The program only ever asks for A4; any other code is no paper it knows.
QPageSize pageSizeForCode(int paperCode)
{
    return paperCode == kPaperA4 ? QPageSize(QPageSize::A4) : QPageSize();
}

} // namespace

// The print support asks the printer system for the queues, the default and the chosen
// printer's PPD, without any time limit: a scheduler that hangs would keep the window from
// coming up for minutes. So the same is asked first within the printer system's time limit, as
// the PrinterPage this printer is, and the print support only once that has been answered. It
// is loaded only for the printer chosen, and not at all without one.
PrinterSettings::PrinterSettings(Choice when) : PrinterPage(NotYet{})
{
    if (when == Choice::AtOnce)
        settle();
}

PrinterSettings::~PrinterSettings() = default;

void PrinterSettings::selectPrinter(const QString &presetName)
{
    // A choice still being made in the background is of no use any more.
    if (m_background.valid())
        m_background.wait();
    m_background = {};
    m_chosen = true;
    m_printer.reset();
    choosePrinter(presetName);
    setUpPrinter();
}

void PrinterSettings::chooseInBackground(QObject *context, std::function<void()> whenChosen)
{
    if (m_background.valid())
        return;
    if (m_chosen) {
        QMetaObject::invokeMethod(context, std::move(whenChosen), Qt::QueuedConnection);
        return;
    }
    // The thread asks the printer system this thread asks (the client library keeps it per
    // thread, and a caller may have named another than the default for its own).
    QByteArray server;
    int port = 0;
    const CupsLibrary *cups = cupsLibrary();
    if (cups) {
        server = cups->server();
        port = cups->port();
    }
    m_background = std::async(std::launch::async, [cups, server, port, context, whenChosen = std::move(whenChosen),
                                                   preset = presetPrinterName()] {
        if (cups && !server.isEmpty()) {
            cups->setServer(server.constData());
            cups->setPort(port);
        }
        Chosen chosen = choose(preset);
        // The context outlives this thread: whoever owns this printer waits for it first.
        QMetaObject::invokeMethod(context, whenChosen, Qt::QueuedConnection);
        return chosen;
    });
}

void PrinterSettings::settle() const
{
    if (m_chosen)
        return;
    // Asked about while not chosen: chosen now (or the choice being made waited for), the
    // object changing as it would have at once.
    auto &self = const_cast<PrinterSettings &>(*this);
    if (self.m_background.valid()) {
        Chosen chosen = self.m_background.get();
        self.m_chosen = true;
        self.m_printer.reset();
        self.take(std::move(chosen));
        self.setUpPrinter();
    } else {
        self.selectPrinter();
    }
    if (const std::optional<int> paper = std::exchange(self.m_paperOnceChosen, std::nullopt))
        self.SelectPaper(*paper);
}

bool PrinterSettings::printerSystemSilent() const
{
    settle();
    return PrinterPage::printerSystemSilent();
}

QString PrinterSettings::printerSystemRefusal() const
{
    settle();
    return PrinterPage::printerSystemRefusal();
}

void PrinterSettings::setUpPrinter()
{
    // The destination the printer system's answers chose, before any dialog.
    const QString chosen = PrinterPage::printerName();
    if (chosen.isEmpty())
        return;
    const QPrinterInfo info = QPrinterInfo::printerInfo(chosen);
    if (info.isNull())
        return;
    m_papers = Papers{info.printerName(), info.supportedPageSizes(), info.defaultPageSize(),
                      info.supportsCustomPageSizes()};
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

QString PrinterSettings::printerName() const
{
    settle();
    return m_printer ? m_printer->printerName() : QString();
}

std::optional<QPageLayout> PrinterSettings::pageLayout() const
{
    settle();
    if (!m_printer)
        return std::nullopt;
    return m_printer->pageLayout();
}

int PrinterSettings::resolution() const
{
    settle();
    return m_printer ? m_printer->resolution() : 0;
}

const PrinterSettings::Papers &PrinterSettings::papers()
{
    // A file takes any paper; a printer is asked again only once the dialog changed it.
    const QString name = m_printer->outputFormat() == QPrinter::NativeFormat ? m_printer->printerName() : QString();
    if (name != m_papers.printer) {
        m_papers = Papers{name, {}, {}, false};
        if (!name.isEmpty()) {
            const QPrinterInfo info = QPrinterInfo::printerInfo(name);
            m_papers.sizes = info.supportedPageSizes();
            m_papers.own = info.defaultPageSize();
            m_papers.anySize = info.supportsCustomPageSizes();
        }
    }
    return m_papers;
}

bool PrinterSettings::SelectPaper(int paperCode)
{
    if (!m_chosen) {
        m_paperOnceChosen = paperCode;
        return true;
    }
    if (!m_printer)
        return false;
    const QPageSize wanted = pageSizeForCode(paperCode);
    if (!wanted.isValid())
        return false;
    // Where the printer lists the paper (as the print dialog finds it: by kind, else by size),
    // takes any size, or lists none (a queue without a description takes what it is sent),
    // the print support picks the printer's own entry for it.
    const Papers &listed = papers();
    const bool offered = listed.sizes.isEmpty() || listed.anySize
        || std::any_of(listed.sizes.begin(), listed.sizes.end(), [&](const QPageSize &size) {
               return size.id() == wanted.id() || size.sizePoints() == wanted.sizePoints();
           });
    if (offered) {
        m_printer->setPageSize(wanted);
    } else {
        m_printer->setPageSize(listed.own.isValid() ? listed.own : listed.sizes.front());
        return false;
    }
    return m_printer->pageLayout().pageSize().id() == wanted.id();
}

void PrinterSettings::keepStoredPaper()
{
    settle();
    SelectPaper(kPaperA4);
}

PaperFrame PrinterSettings::paperFrame() const
{
    settle();
    if (!m_printer)
        return {};
    const QSizeF paper = m_printer->pageLayout().fullRect(QPageLayout::Millimeter).size() * 10;
    return {QSize(qRound(paper.width()), qRound(paper.height())), printableArea()};
}

QPrinter &PrinterSettings::printer()
{
    settle();
    Q_ASSERT(m_printer);
    return *m_printer;
}

} // namespace zanomi
