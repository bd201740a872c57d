// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/printerpage.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

#include <QMarginsF>
#include <QPageSize>

#include "printersystem/cupslibrary.h"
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

// The standard size a PPD name stands for, a turned sheet ("A4Rotated", "A4.Transverse")
// counted as the sheet itself; Custom for a name of the printer's own.
QPageSize::PageSizeId idForPpdName(QString key)
{
    if (key.endsWith(QLatin1String("Rotated")))
        key.chop(7);
    else if (key.endsWith(QLatin1String(".Transverse")))
        key.chop(11);
    for (int i = 0; i <= int(QPageSize::LastPageSize); ++i) {
        const auto id = QPageSize::PageSizeId(i);
        if (QPageSize::key(id) == key)
            return id;
    }
    return QPageSize::Custom;
}

std::vector<Paper> papersOf(const CupsLibrary &cups, ppd_file_t *ppd)
{
    std::vector<Paper> papers;
    const ppd_option_t *sizes = cups.ppdFindOption(ppd, "PageSize");
    if (!sizes)
        return papers;
    for (int i = 0; i < sizes->num_choices; ++i) {
        const ppd_size_t *size = cups.ppdPageSize(ppd, sizes->choices[i].choice);
        if (!size)
            continue;
        const QSize points(qRound(size->width), qRound(size->length));
        if (points.isEmpty())
            continue;
        Paper paper;
        paper.key = QString::fromUtf8(size->name);
        paper.text = QString::fromUtf8(sizes->choices[i].text);
        // A name of the printer's own still stands for a standard sheet when its size is
        // within a millimetre of one.
        paper.id = idForPpdName(paper.key);
        if (paper.id == QPageSize::Custom)
            paper.id = QPageSize::id(points, QPageSize::FuzzyMatch);
        if (paper.text.isEmpty())
            paper.text = QPageSize::name(paper.id);
        paper.margins = QMarginsF(size->left, size->length - size->top, size->width - size->right, size->bottom);
        papers.push_back(paper);
    }
    return papers;
}

// The margins the printer keeps on A4: those of its A4 paper (the one named as the toolkit
// names A4 first, else any that is A4; the last description of that PPD name counts). A
// printer without A4 keeps on an A4 sheet what it keeps on any paper it has: on each side the
// widest margin of its papers and of its sheets of any size.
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
    // The PPD's margins for sizes of the user's choosing (left, bottom, right, top).
    QMarginsF widest(ppd->custom_margins[0], ppd->custom_margins[3], ppd->custom_margins[2], ppd->custom_margins[1]);
    for (const Paper &paper : papers) {
        widest.setLeft(std::max(widest.left(), paper.margins.left()));
        widest.setTop(std::max(widest.top(), paper.margins.top()));
        widest.setRight(std::max(widest.right(), paper.margins.right()));
        widest.setBottom(std::max(widest.bottom(), paper.margins.bottom()));
    }
    return widest;
}

} // namespace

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
    if (status == HTTP_STATUS_OK)
        m_path = path;
    else
        ::unlink(path);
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

void PrinterPage::choosePrinter(const QString &presetName)
{
    m_layout.reset();
    m_printerName.clear();
    m_printerSystemRefusal.clear();
    PrinterSystemConnection connection;
    const PrinterChoice choice = chooseProgramPrinter(connection, presetName);
    m_printerSystemSilent = choice.silent;
    m_printerSystemRefusal = choice.refusal;
    if (choice.id.isEmpty())
        return;

    const CupsLibrary &cups = *connection.cups();
    const QueuePpd file(connection, destinationName(choice.id).queue);
    if (connection.gaveUp()) {
        m_printerSystemSilent = true;
        return;
    }
    Ppd ppd(file.path().isEmpty() ? nullptr : cups.ppdOpenFile(file.path().constData()), {&cups});
    if (ppd) {
        cups.ppdMarkDefaults(ppd.get());
        // The options saved for the destination, as the print dialog marks them.
        std::vector<cups_option_t> options;
        for (const auto &[name, value] : choice.savedOptions)
            options.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
        cups.markOptions(ppd.get(), int(options.size()), options.data());
        cups.ppdLocalize(ppd.get());
    }

    const QMarginsF margins = a4Margins(cups, ppd.get());
    m_layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Point, margins);
    m_printerName = choice.id;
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
