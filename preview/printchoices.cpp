// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/printchoices.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

namespace zanomi {

namespace {

// Qt keeps the CUPS options its print dialog chose (pages per sheet, page set, the
// "Pages" field, PPD settings) as name/value pairs in this print engine property. Its
// own CUPS engine sends them with the job; we read them to do the same.
const auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QStringList cupsOptionsOf(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.printEngine())
        return {};
    QStringList pairs = printer.printEngine()->property(kCupsOptionsKey).toStringList();
    if (pairs.size() % 2 != 0)
        pairs.removeLast();
    return pairs;
}

bool selectsPages(const QString &optionName)
{
    return optionName == u"page-ranges" || optionName == u"page-set";
}

// The paper is the program's choice (the printer's page size), never what the dialog left.
bool selectsPaper(const QString &optionName)
{
    return optionName == u"media" || optionName == u"PageSize" || optionName == u"PageRegion";
}

// CUPS page-ranges syntax: comma-separated "n", "a-b", "a-" or "-b". nullopt when the
// text cannot be read; an empty list for an empty text (no restriction).
std::optional<std::vector<std::pair<int, int>>> parsePageRanges(const QString &text)
{
    std::vector<std::pair<int, int>> ranges;
    if (text.trimmed().isEmpty())
        return ranges;
    for (const QString &rawItem : text.split(u',')) {
        const QString item = rawItem.trimmed();
        bool firstOk = true;
        bool lastOk = true;
        int first = 0;
        int last = 0;
        if (const qsizetype dash = item.indexOf(u'-'); dash >= 0) {
            const QString before = item.left(dash).trimmed();
            const QString after = item.mid(dash + 1).trimmed();
            if (before.isEmpty() && after.isEmpty())
                return std::nullopt;
            first = before.isEmpty() ? 1 : before.toInt(&firstOk);
            last = after.isEmpty() ? std::numeric_limits<int>::max() : after.toInt(&lastOk);
        } else {
            first = item.toInt(&firstOk);
            last = first;
        }
        if (!firstOk || !lastOk || first < 1 || last < first)
            return std::nullopt;
        ranges.emplace_back(first, last);
    }
    return ranges;
}

} // namespace

std::vector<int> choosePages(const PageChoice &choice, int pageCount)
{
    int first = 1;
    int last = pageCount;
    if (!choice.allPages) {
        first = std::max(choice.fromPage, 1);
        last = std::min(choice.toPage, pageCount);
    }
    const auto ranges = parsePageRanges(choice.cupsPageRanges);
    if (!ranges)
        return {};

    // The page range and the page set count pages of the run the dialog selected, as CUPS
    // counts the pages of the document it is handed; Qt's dialog words them that way.
    std::vector<int> pages;
    for (int page = first; page <= last; ++page) {
        const int position = page - first + 1;
        const bool inRanges = ranges->empty()
            || std::any_of(ranges->begin(), ranges->end(), [position](const auto &range) {
                   return position >= range.first && position <= range.second;
               });
        const bool inSet = choice.pageSet == PageSet::All
            || (choice.pageSet == PageSet::Odd && position % 2 == 1)
            || (choice.pageSet == PageSet::Even && position % 2 == 0);
        if (inRanges && inSet)
            pages.push_back(page);
    }
    if (choice.lastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

PageChoice pageChoiceFrom(QPrinter &printer)
{
    PageChoice choice;
    if (printer.printRange() == QPrinter::PageRange) {
        choice.allPages = false;
        choice.fromPage = printer.fromPage();
        choice.toPage = printer.toPage();
    }
    const QStringList options = cupsOptionsOf(printer);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        const QString &name = options.at(i);
        const QString &value = options.at(i + 1);
        if (name == u"page-ranges")
            choice.cupsPageRanges = value;
        else if (name == u"page-set" && value == u"odd")
            choice.pageSet = PageSet::Odd;
        else if (name == u"page-set" && value == u"even")
            choice.pageSet = PageSet::Even;
    }
    choice.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    return choice;
}

SpoolRequest spoolRequestFrom(QPrinter &printer, const QString &title)
{
    SpoolRequest request;
    request.destination = printer.printerName();
    request.title = title;
    auto &options = request.options;

    // The paper twice: by its common name for the printer system ("A4"), and by the printer's
    // own name for it in its description, which picks the tray and the printable area.
    const QPageSize paper = printer.pageLayout().pageSize();
    const QString media = paper.id() == QPageSize::Custom ? paper.key() : QPageSize::key(paper.id());
    if (!media.isEmpty())
        options.emplace_back("media", media.toUtf8());
    if (!paper.key().isEmpty())
        options.emplace_back("PageSize", paper.key().toUtf8());
    const int copies = printer.copyCount();
    if (copies > 1) {
        options.emplace_back("copies", QByteArray::number(copies));
        options.emplace_back("Collate", printer.collateCopies() ? "True" : "False");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    const QStringList cupsOptions = cupsOptionsOf(printer);
    for (qsizetype i = 0; i + 1 < cupsOptions.size(); i += 2) {
        if (!selectsPages(cupsOptions.at(i)) && !selectsPaper(cupsOptions.at(i)))
            options.emplace_back(cupsOptions.at(i).toUtf8(), cupsOptions.at(i + 1).toUtf8());
    }
    return request;
}

} // namespace zanomi
