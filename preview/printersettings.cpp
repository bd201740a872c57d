// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/printersettings.h"

#include <utility>

#include <QMetaObject>
#include <QObject>
#include <QPageSize>

#include "printersystem/pagegeometry.h"
#include "worksheet/worksheet.h"

namespace zanomi {

namespace {

// Multiplying millimetres by 10 before rounding keeps the tenths: an A4 sheet of 210 x 297 mm
// becomes 2100 x 2970. `printable` must already be in the same unit, since it is passed on
// unchanged.
PaperFrame frameOf(const QPageLayout &layout, QRect printable)
{
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size() * 10;
    return {QSize(qRound(paper.width()), qRound(paper.height())), printable};
}

} // namespace

// The base is told NotYet, so the choice is left to settle(), which either runs here or is
// triggered by the first getter that needs the printer.
PrinterSettings::PrinterSettings(Choice when) : PrinterPage(NotYet{})
{
    if (when == Choice::AtOnce)
        settle();
}

PrinterSettings::~PrinterSettings() = default;

void PrinterSettings::selectPrinter(const QString &presetName)
{
    // A choice still being made in the background is of no use any more.
    m_tasks.reset();
    m_background.reset();
    // Set before choosePrinter(), so that an override reached from there finds settle() already
    // done instead of starting the choice again.
    m_chosen = true;
    choosePrinter(presetName);
}

void PrinterSettings::chooseInBackground(QObject *context, std::function<void()> whenChosen)
{
    // One background choice at a time: while m_background is set, a further call starts nothing
    // and its callback is not kept.
    if (m_background)
        return;
    if (m_chosen) {
        // Queued even though the answer is known, so the callback runs from the event loop after
        // this call has returned, as it does in the asynchronous case.
        QMetaObject::invokeMethod(context, std::move(whenChosen), Qt::QueuedConnection);
        return;
    }
    m_background = std::make_shared<Background>();
    m_tasks = std::make_unique<PrinterSystemTasks>(context);
    // The worker shares ownership of Background and gets the preset name by value, so it touches
    // nothing of this object.
    m_tasks->ask(
        [background = m_background, preset = presetPrinterName()] {
            Chosen chosen = choose(preset);
            // Locked only after choose() has returned, so isChosen() never has to wait for the
            // printer system.
            const std::lock_guard lock(background->mutex);
            background->chosen = std::move(chosen);
            background->done.notify_all();
        },
        [this, whenChosen = std::move(whenChosen)] {
            // Takes the result over on the context's thread, or does nothing if a getter has
            // already waited for it and taken it.
            settle();
            whenChosen();
        });
}

void PrinterSettings::settle() const
{
    if (m_chosen)
        return;
    // Asked about while not chosen: chosen now (or the choice being made waited for, within
    // the printer system's time limit), the object changing as it would have at once.
    auto &self = const_cast<PrinterSettings &>(*this);
    if (const std::shared_ptr<Background> background = self.m_background) {
        std::unique_lock lock(background->mutex);
        // The predicate also covers a worker that finished before this wait began, whose
        // notification would otherwise be missed.
        background->done.wait(lock, [&] { return background->chosen.has_value(); });
        // Marks the result as used: the optional still holds a value after the move below, and
        // only m_chosen stops a second take().
        self.m_chosen = true;
        self.take(std::move(*background->chosen));
    } else {
        self.selectPrinter();
    }
}

// Also true when the worker has delivered but settle() has not yet taken the result, so m_chosen
// may still be false then.
bool PrinterSettings::isChosen() const
{
    if (m_chosen || !m_background)
        return m_chosen;
    const std::lock_guard lock(m_background->mutex);
    return m_background->chosen.has_value();
}

void PrinterSettings::adopt(Chosen picked)
{
    // Finishes a pending choice first; otherwise its later arrival would replace the printer
    // picked here.
    settle();
    take(std::move(picked));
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

bool PrinterSettings::printersListed() const
{
    settle();
    return anyListed();
}

QString PrinterSettings::printerName() const
{
    settle();
    return PrinterPage::printerName();
}

std::optional<QPageLayout> PrinterSettings::pageLayout() const
{
    settle();
    return jobPaper();
}

bool PrinterSettings::SelectPaper(int paperCode)
{
    // Answers without settle(), so this call neither starts a choice nor waits for one.
    if (!m_chosen)
        return true;
    const std::optional<QPageLayout> &paper = jobPaper();
    return paper && paperCode == kPaperA4 && paper->pageSize().id() == QPageSize::A4;
}

PaperFrame PrinterSettings::paperFrame() const
{
    settle();
    const std::optional<QPageLayout> &paper = jobPaper();
    if (!paper)
        return {};
    return frameOf(*paper, printableArea());
}

PaperFrame PrinterSettings::fileFrame() const
{
    settle();
    // The qualified call bypasses this class's pageLayout() override, which would give the job's
    // paper instead of the A4 page.
    const std::optional<QPageLayout> a4 = PrinterPage::pageLayout();
    if (!a4)
        return {};
    return frameOf(*a4, printableAreaInTenthsMm(printableLayout(*a4)));
}

int PrinterSettings::fileMetric(int code) const
{
    settle();
    const std::optional<QPageLayout> a4 = PrinterPage::pageLayout();
    return a4 ? pageLayoutMetric(printableLayout(*a4), resolution(), code) : 0;
}

namespace {

// The frame of a page measured by its device metrics (printersystem/pagegeometry.h).
PageFrame measuredFrame(const std::function<int(int code)> &metric, const PaperFrame &paper)
{
    const PageGeometry geometry = measurePageGeometry(metric);
    return printerPageFrame(geometry.PrintLeft, geometry.PrintTop, geometry.PrintWidth, paper);
}

} // namespace

PageFrame PrinterSettings::pageFrame() const
{
    // Metrics and clipping frame must describe the same sheet, hence PrinterMetric() with
    // paperFrame() here, and fileMetric() with fileFrame() for a file.
    return measuredFrame([this](int code) { return PrinterMetric(code); }, paperFrame());
}

PageFrame PrinterSettings::filePageFrame() const
{
    return measuredFrame([this](int code) { return fileMetric(code); }, fileFrame());
}

SpoolRequest PrinterSettings::spoolRequest(const QString &title, int copies, const QByteArray &sides) const
{
    settle();
    SpoolRequest request;
    request.destination = PrinterPage::printerName();
    request.title = title;
    auto &options = request.options;
    // The paper twice: by its common name for the printer system ("A4"), and by the printer's
    // own name for it in its description, which picks the tray and the printable area.
    if (const std::optional<QPageLayout> &paper = jobPaper()) {
        const QPageSize size = paper->pageSize();
        // A custom size has no common name, so "media" then carries the printer's own key, the
        // same value as "PageSize".
        const QString media = size.id() == QPageSize::Custom ? jobPaperKey() : QPageSize::key(size.id());
        if (!media.isEmpty())
            options.emplace_back("media", media.toUtf8());
    }
    if (!jobPaperKey().isEmpty())
        options.emplace_back("PageSize", jobPaperKey().toUtf8());
    if (copies > 1) {
        options.emplace_back("copies", QByteArray::number(copies));
        // Collated, two copies of three pages come out as 1 2 3 1 2 3. A single copy sends neither
        // option.
        options.emplace_back("Collate", "True");
    }
    if (!sides.isEmpty())
        options.emplace_back("sides", sides);
    return request;
}

} // namespace zanomi
