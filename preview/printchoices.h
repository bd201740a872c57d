// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the print dialog chose, read from the printer it leaves behind: which pages to print,
// and the options the job goes out with.
//
// The print dialog may leave two choices on the printer that CUPS would otherwise apply on
// its side, "page-ranges" and "page-set"; they are resolved here into the list of pages to
// draw and taken out of the job's options, so the count and the paper always agree.

#include <vector>

#include <QString>

#include "printersystem/printjob.h"

class QPrinter;

namespace zanomi {

enum class PageSet { All, Odd, Even };

// Which pages the user asked for, as left by the print dialog.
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

// Reads the page choice the print dialog left on the printer.
[[nodiscard]] PageChoice pageChoiceFrom(QPrinter &printer);

// The job for the printer the dialog chose: its destination and the options chosen for it,
// on the printer's paper and without those that select pages.
[[nodiscard]] SpoolRequest spoolRequestFrom(QPrinter &printer, const QString &title);

} // namespace zanomi
