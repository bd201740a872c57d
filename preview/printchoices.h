// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which pages the print dialog chose, as the list of pages to draw.
//
// Choices that CUPS would otherwise apply on its side ("page-ranges", "page-set") are resolved
// here into the list of pages to draw, so the count and the paper always agree.

#include <vector>

#include <QString>

namespace zanomi {

enum class PageSet { All, Odd, Even };

// Which pages the user asked for in the print dialog.
struct PageChoice
{
    bool allPages = true;
    int fromPage = 0;           // 1-based; only when !allPages
    int toPage = 0;
    QString cupsPageRanges;     // "1-3,5" typed into the dialog's "Pages" field; empty = all
    PageSet pageSet = PageSet::All;
    bool lastPageFirst = false;

    bool operator==(const PageChoice &) const = default;
};

// The 1-based page numbers to print, in print order. A range is limited to 1..pageCount;
// an unreadable page-ranges text selects nothing.
[[nodiscard]] std::vector<int> choosePages(const PageChoice &choice, int pageCount);

} // namespace zanomi
