// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/printerpage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QMarginsF>
#include <QPageSize>

#include "printersystem/cupslibrary.h"
#include "printersystem/ppdpapers.h"
#include "printersystem/printersystemconnection.h"

namespace zanomi {

namespace {

struct PpdClose
{
    const CupsLibrary *cups;
    void operator()(ppd_file_t *ppd) const { cups->ppdClose(ppd); }
};
using Ppd = std::unique_ptr<ppd_file_t, PpdClose>;

// One paper size the queue offers, as the print dialog takes it in.
struct Paper
{
    QPageSize::PageSizeId id = QPageSize::Custom;
    QString key;   // the PPD's name for it
    QString text;  // its name for people
    QMarginsF margins; // points the device cannot reach on each side
};

// The largest paper side a description is taken at, in points (some 35 metres). A side that
// is no number, not above zero or beyond it is no paper's.
constexpr double kLargestPaperSide = 100000;

bool isPaperSide(double points)
{
    return std::isfinite(points) && points > 0 && points <= kLargestPaperSide;
}

// The papers the queue offers, in the order of its PageSize choices, each found by its name
// (ignoring case, the first size of that name, as the client library finds it) in one pass.
std::vector<Paper> papersOf(const CupsLibrary &cups, ppd_file_t *ppd)
{
    std::vector<Paper> papers;
    const ppd_option_t *sizes = cups.ppdFindOption(ppd, "PageSize");
    if (!sizes)
        return papers;
    QHash<QByteArray, const ppd_size_t *> byName;
    for (int i = ppd->num_sizes - 1; i >= 0; --i)
        byName.insert(QByteArray(ppd->sizes[i].name).toLower(), &ppd->sizes[i]);
    for (int i = 0; i < sizes->num_choices; ++i) {
        const ppd_size_t *size = byName.value(QByteArray(sizes->choices[i].choice).toLower());
        if (!size || !isPaperSide(size->width) || !isPaperSide(size->length))
            continue;
        const QSize points(qRound(size->width), qRound(size->length));
        if (points.isEmpty())
            continue;
        Paper paper;
        paper.key = QString::fromUtf8(size->name);
        paper.text = QString::fromUtf8(sizes->choices[i].text);
        paper.id = paperIdOf(paper.key, points);
        if (paper.text.isEmpty())
            paper.text = QPageSize::name(paper.id);
        paper.margins = marginsWithin(size->width, size->length, size->left, size->bottom, size->right, size->top);
        papers.push_back(paper);
    }
    return papers;
}

// The margins the printer keeps on A4: those of its A4 paper (the one named as the toolkit
// names A4 first, else any that is A4; the last description of that PPD name counts), else
// those it keeps on sheets of any size: for a printer without A4, the part of its PPD read
// (a4PartOfPpd) widens these to the widest its papers keep.
QMarginsF a4Margins(const CupsLibrary &cups, ppd_file_t *ppd)
{
    if (!ppd)
        return {};
    const std::vector<Paper> papers = papersOf(cups, ppd);
    const QString a4Name = QPageSize::name(QPageSize::A4);
    auto a4 = std::ranges::find_if(papers, [&](const Paper &paper) {
        return paper.id == QPageSize::A4 && paper.text == a4Name;
    });
    if (a4 == papers.end())
        a4 = std::ranges::find(papers, QPageSize::A4, &Paper::id);
    if (a4 != papers.end()) {
        const QString &key = a4->key;
        return std::find_if(papers.rbegin(), papers.rend(), [&](const Paper &paper) { return paper.key == key; })
            ->margins;
    }
    // The PPD's margins for sizes of the user's choosing (left, bottom, right, top), each
    // brought inside A4 as an imageable area's edges are.
    const QSizeF a4Points = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const auto within = [](double margin, double room) {
        return std::isfinite(margin) ? std::clamp(margin, 0.0, std::max(room, 0.0)) : 0.0;
    };
    const double left = within(ppd->custom_margins[0], a4Points.width());
    const double right = within(ppd->custom_margins[2], a4Points.width() - left);
    const double bottom = within(ppd->custom_margins[1], a4Points.height());
    const double top = within(ppd->custom_margins[3], a4Points.height() - bottom);
    return QMarginsF(left, top, right, bottom);
}

} // namespace

QMarginsF marginsWithin(double width, double length, double left, double bottom, double right, double top)
{
    const auto within = [](double value, double low, double high, double otherwise) {
        return std::isfinite(value) ? std::clamp(value, low, high) : otherwise;
    };
    left = within(left, 0, width, 0);
    right = within(right, left, width, width);
    bottom = within(bottom, 0, length, 0);
    top = within(top, bottom, length, length);
    return QMarginsF(left, length - top, width - right, bottom);
}

QueuePpd::QueuePpd(PrinterSystemConnection &connection, const QByteArray &queue)
{
    if (!connection.ready())
        return;
    char path[1024] = "";
    const int file = connection.cups()->tempFd(path, sizeof path);
    if (file < 0)
        return;
    const QByteArray resource = queueResource(queue) + ".ppd";
    const http_status_t status = connection.fetch(resource.constData(), file);
    ::close(file);
    if (status != HTTP_STATUS_OK) {
        ::unlink(path);
        return;
    }
    m_path = path;
    // Only what the program reads of it, so that the reader's time stays bounded
    // (ppdpapers.h).
    QFile ppd(QFile::decodeName(m_path));
    if (ppd.open(QIODevice::ReadWrite)) {
        const QByteArray part = a4PartOfPpd(ppd.readAll());
        ppd.resize(0);
        ppd.seek(0);
        ppd.write(part);
    }
}

QueuePpd::~QueuePpd()
{
    if (!m_path.isEmpty())
        ::unlink(m_path.constData());
}

PrinterPage::PrinterPage(const QString &presetName)
{
    choosePrinter(presetName);
}

PrinterPage::~PrinterPage() = default;

namespace {

// The page of a destination, read from its description over the connection: the A4 page, and
// the paper a job goes out on.
void measureOn(PrinterSystemConnection &connection, const QString &id, const PrinterOptions &savedOptions,
               PrinterPage::Chosen &found)
{
    const CupsLibrary &cups = *connection.cups();
    const QueuePpd file(connection, destinationName(id).queue);
    if (connection.gaveUp()) {
        found.printerSystemSilent = true;
        return;
    }
    Ppd ppd(file.path().isEmpty() ? nullptr : cups.ppdOpenFile(file.path().constData()), {&cups});
    if (ppd) {
        cups.ppdMarkDefaults(ppd.get());
        // The options saved for the destination, as the print dialog marks them.
        std::vector<cups_option_t> options;
        for (const auto &[name, value] : savedOptions)
            options.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
        cups.markOptions(ppd.get(), int(options.size()), options.data());
        cups.ppdLocalize(ppd.get());
    }

    const QMarginsF margins = a4Margins(cups, ppd.get());
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Point, margins);
    found.layout = a4;
    found.printerName = id;

    // The paper: A4 where the description offers it, takes sheets of any size or is missing
    // (such a queue takes what it is sent); else the paper the printer is set to.
    found.paper = a4;
    found.paperKey = QPageSize::key(QPageSize::A4);
    if (!ppd)
        return;
    const std::vector<Paper> papers = papersOf(cups, ppd.get());
    const auto a4Paper = std::ranges::find(papers, QPageSize::A4, &Paper::id);
    if (a4Paper != papers.end()) {
        found.paperKey = a4Paper->key;
        return;
    }
    if (papers.empty() || ppd->variable_sizes)
        return;
    const ppd_size_t *own = cups.ppdPageSize(ppd.get(), nullptr);
    const auto ownPaper = own ? std::ranges::find(papers, QString::fromUtf8(own->name), &Paper::key) : papers.end();
    const Paper &paper = ownPaper != papers.end() ? *ownPaper : papers.front();
    const ppd_size_t *size = cups.ppdPageSize(ppd.get(), paper.key.toUtf8().constData());
    if (!size)
        return;
    const QPageSize pageSize = paper.id != QPageSize::Custom
        ? QPageSize(paper.id)
        : QPageSize(QSizeF(size->width, size->length), QPageSize::Point, paper.text, QPageSize::ExactMatch);
    found.paper = QPageLayout(pageSize, QPageLayout::Portrait, paper.margins, QPageLayout::Point, paper.margins);
    found.paperKey = paper.key;
}

} // namespace

PrinterPage::Chosen PrinterPage::choose(const QString &presetName)
{
    Chosen found;
    PrinterSystemConnection connection;
    const PrinterChoice choice = chooseProgramPrinter(connection, presetName);
    found.printerSystemSilent = choice.silent;
    found.printerSystemRefusal = choice.refusal;
    found.anyListed = choice.anyListed;
    if (!choice.id.isEmpty())
        measureOn(connection, choice.id, choice.savedOptions, found);
    return found;
}

PrinterPage::Chosen PrinterPage::measure(const QString &id)
{
    Chosen found;
    found.anyListed = true;
    PrinterSystemConnection connection;
    if (!connection.http()) {
        found.printerSystemSilent = connection.gaveUp();
        if (!found.printerSystemSilent)
            found.printerSystemRefusal = printerSystemRefusalMessage(connection, id, false);
        return found;
    }
    measureOn(connection, id, savedPrinterOptions(id), found);
    return found;
}

void PrinterPage::take(Chosen chosen)
{
    m_layout = std::move(chosen.layout);
    m_paper = std::move(chosen.paper);
    m_paperKey = std::move(chosen.paperKey);
    m_anyListed = chosen.anyListed;
    m_printerName = std::move(chosen.printerName);
    m_printerSystemSilent = chosen.printerSystemSilent;
    m_printerSystemRefusal = std::move(chosen.printerSystemRefusal);
}

int PrinterPage::PrinterMetric(int code) const
{
    const std::optional<QPageLayout> layout = pageLayout();
    if (!layout)
        return 0;
    return pageLayoutMetric(printableLayout(*layout), resolution(), code);
}

QRect PrinterPage::printableArea() const
{
    const std::optional<QPageLayout> layout = pageLayout();
    if (!layout)
        return {};
    return printableAreaInTenthsMm(printableLayout(*layout));
}

} // namespace zanomi
