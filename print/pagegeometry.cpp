// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/pagegeometry.h"

#include <cmath>
#include <limits>

#include "print/printersettings.h"

namespace zanomi {

// Turns a printer's device metrics into page measures: measurePageGeometry reads dots through its
// callback, then converts them here with the resolution of the same axis, keeping no state between
// calls.
std::int32_t dotsToTenthsMm(std::int32_t dots, std::int32_t dpi)
{
    if (dpi == 0)
        return 0;
    // Widened to 64 bits first, as the product overflows 32 bits above 8,454,660 dots. Truncation
    // works alike on both signs: 100 dots at 600 dpi give 42.33, so 42, and -100 give -42.
    const double tenths = std::trunc(double(std::int64_t(dots) * 254) / dpi);
    // Checked before the cast, which is undefined for a double outside the target's range;
    // 10,000,000 dots at 1 dpi would be 2,540,000,000 and give 0.
    if (tenths > std::numeric_limits<std::int32_t>::max() || tenths < std::numeric_limits<std::int32_t>::min())
        return 0;
    return std::int32_t(tenths);
}

PageGeometry measurePageGeometry(const std::function<int(int code)> &printerMetric)
{
    PageGeometry g;
    g.PaperWidthDots = printerMetric(kPhysicalWidth);
    g.PaperHeightDots = printerMetric(kPhysicalHeight);
    // Converts the dots stored just above, so they must be read first.
    g.PaperWidth = dotsToTenthsMm(g.PaperWidthDots, printerMetric(kLogPixelsX));
    g.PaperHeight = dotsToTenthsMm(g.PaperHeightDots, printerMetric(kLogPixelsY));
    g.PrintLeftDots = printerMetric(kPhysicalOffsetX);
    g.PrintTopDots = printerMetric(kPhysicalOffsetY);
    g.PrintLeft = dotsToTenthsMm(g.PrintLeftDots, printerMetric(kLogPixelsX));
    g.PrintTop = dotsToTenthsMm(g.PrintTopDots, printerMetric(kLogPixelsY));
    g.PrintWidthDots = printerMetric(kHorzRes);
    g.PrintHeightDots = printerMetric(kVertRes);
    g.PrintWidth = dotsToTenthsMm(g.PrintWidthDots, printerMetric(kLogPixelsX));
    g.PrintHeight = dotsToTenthsMm(g.PrintHeightDots, printerMetric(kLogPixelsY));
    return g;
}

} // namespace zanomi
