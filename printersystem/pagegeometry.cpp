// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "printersystem/pagegeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zanomi {

// Turns a printer's page layout into device metrics, and metrics into a page measured in dots and
// tenths of a millimetre. A layout goes through printableLayout() first, since the functions that
// read it take its paint rectangle as the printable area. measurePageGeometry() gets its metrics
// through a callback and converts them here, while printableAreaInTenthsMm() starts from
// millimetres and never rounds to dots. Nothing is kept between calls.
std::int32_t dotsToTenthsMm(std::int32_t dots, std::int32_t dpi)
{
    if (dpi == 0)
        return 0;
    // Widened before multiplying: 254 times more than 8,454,660 dots would overflow 32 bits.
    const double tenths = std::trunc(double(std::int64_t(dots) * 254) / dpi);
    if (tenths > std::numeric_limits<std::int32_t>::max() || tenths < std::numeric_limits<std::int32_t>::min())
        return 0;
    return std::int32_t(tenths);
}

// A callback that answers 0 to every code gives a geometry equal to a default-made one.
PageGeometry measurePageGeometry(const std::function<int(int code)> &printerMetric)
{
    PageGeometry g;
    g.PaperWidthDots = printerMetric(kPhysicalWidth);
    g.PaperHeightDots = printerMetric(kPhysicalHeight);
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

QPageLayout printableLayout(QPageLayout layout)
{
    // A printer description may claim an area larger than the paper (negative margins) or
    // margins that leave nothing: nothing is printed off the paper, and an area with no room
    // at all is no area the printer can have, so the whole sheet counts.
    const QSizeF paper = layout.fullRect().size();
    QMarginsF margins = layout.minimumMargins();
    margins.setLeft(std::clamp(margins.left(), 0.0, paper.width()));
    margins.setRight(std::clamp(margins.right(), 0.0, paper.width()));
    margins.setTop(std::clamp(margins.top(), 0.0, paper.height()));
    margins.setBottom(std::clamp(margins.bottom(), 0.0, paper.height()));
    // One axis without room drops all four margins, not just its own pair.
    if (margins.left() + margins.right() >= paper.width() || margins.top() + margins.bottom() >= paper.height())
        margins = QMarginsF();
    // The order matters: full-page mode leaves margins out of the paint rectangle, and standard
    // mode refuses margins below the minimum, so the minimum is replaced before the margins.
    layout.setMode(QPageLayout::StandardMode);
    layout.setMinimumMargins(margins);
    layout.setMargins(margins);
    return layout;
}

int pageLayoutMetric(const QPageLayout &printable, int resolution, int code)
{
    const QRect paper = printable.fullRectPixels(resolution);
    const QRect area = printable.paintRectPixels(resolution);
    switch (code) {
    case kLogPixelsX: return resolution;
    case kLogPixelsY: return resolution;
    case kPhysicalWidth: return paper.width();
    case kPhysicalHeight: return paper.height();
    case kHorzRes: return area.width();
    case kVertRes: return area.height();
    case kPhysicalOffsetY: return area.top();
    case kPhysicalOffsetX: return area.left();
    default: return 0;
    }
}

QRect printableAreaInTenthsMm(const QPageLayout &printable)
{
    const QRectF mm = printable.paintRect(QPageLayout::Millimeter);
    // QRect counts its bottom-right corner as inside, hence the 1 taken off: edges at 4.23 and
    // 205.77 mm give 42 and 2056, a width of 2015.
    return QRect(QPoint(int(mm.left() * 10), int(mm.top() * 10)),
                 QPoint(int(mm.right() * 10) - 1, int(mm.bottom() * 10) - 1));
}

} // namespace zanomi
