// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/printchoices.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <QStringList>

namespace zanomi {

namespace {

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

} // namespace zanomi
