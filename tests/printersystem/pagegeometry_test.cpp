// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measuring the printer page: dots become tenths of a millimetre by truncation, each
// direction with its own resolution, and a missing printer measures as zero.
#include <gtest/gtest.h>

#include <map>

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

#include "printersystem/pagegeometry.h"

namespace zanomi {
namespace {

struct ConversionCase
{
    std::int32_t dots;
    std::int32_t dpi;
    std::int32_t tenths;
};

TEST(PageGeometry, DotsAreCutNotRounded)
{
    const ConversionCase cases[] = {
        {4960, 600, 2099}, // a hair under 2100
        {7016, 600, 2970},
        {118, 600, 49},    // 49.95
        {600, 600, 254},
        {0, 600, 0},
        {-118, 600, -49},  // toward zero, not down
        {4960, 0, 0},      // no printer: no resolution, no division
        {2147483647, 1, 0}, // beyond the 32-bit range: nothing meaningful to show
    };
    for (const ConversionCase &c : cases)
        EXPECT_EQ(dotsToTenthsMm(c.dots, c.dpi), c.tenths) << c.dots << " dots at " << c.dpi;
}

TEST(PageGeometry, WidthsUseTheHorizontalAndHeightsTheVerticalResolution)
{
    const std::map<int, int> metrics{
        {kLogPixelsX, 600}, {kLogPixelsY, 300},
        {kPhysicalWidth, 4960}, {kPhysicalHeight, 3508},
        {kPhysicalOffsetX, 118}, {kPhysicalOffsetY, 59},
        {kHorzRes, 4724}, {kVertRes, 3390},
    };
    int resolutionQueries = 0;
    const PageGeometry g = measurePageGeometry([&](int code) {
        resolutionQueries += code == kLogPixelsX || code == kLogPixelsY;
        return metrics.at(code);
    });
    EXPECT_EQ(g.PaperWidthDots, 4960);
    EXPECT_EQ(g.PaperWidth, 2099);
    EXPECT_EQ(g.PaperHeight, 2970);   // 3508 dots at 300 dpi
    EXPECT_EQ(g.PrintLeftDots, 118);
    EXPECT_EQ(g.PrintLeft, 49);
    EXPECT_EQ(g.PrintTop, 49);        // 59 dots at 300 dpi = 49.94
    EXPECT_EQ(g.PrintWidth, 1999);    // 4724 × 254 / 600 = 1999.77
    EXPECT_EQ(g.PrintHeight, 2870);   // 3390 × 254 / 300
    EXPECT_EQ(resolutionQueries, 6);  // asked anew for every conversion
}

TEST(PageGeometry, WithoutAPrinterEveryFieldIsZero)
{
    EXPECT_EQ(measurePageGeometry([](int) { return 0; }), PageGeometry{});
}


// What a printer description claims is cut to what the paper allows: no printable area beyond
// the paper, and margins that leave nothing count as none.
TEST(PageGeometry, PrintableAreaStaysOnThePaper)
{
    const struct
    {
        const char *what;
        QMarginsF claimed; // points: left, top, right, bottom
        QRect area;        // tenths of a millimetre
    } cases[] = {
        {"a real printer's margins", QMarginsF(12, 12, 12, 12), QRect(42, 42, 2015, 2886)},
        {"an area larger than the paper", QMarginsF(-50, -49.11, -49.72, -50), QRect(0, 0, 2100, 2970)},
        {"larger on one side only", QMarginsF(-10, 18, 18, 18), QRect(0, 63, 2036, 2843)},
        {"2 cm wide", QMarginsF(288, 17.89, 250.28, 18), QRect(1016, 63, 201, 2843)},
        {"margins wider than the paper", QMarginsF(300, 18, 300, 18), QRect(0, 0, 2100, 2970)},
        {"margins taller than the paper", QMarginsF(18, 500, 18, 400), QRect(0, 0, 2100, 2970)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QPageLayout claimed(QPageSize(QPageSize::A4), QPageLayout::Portrait, c.claimed, QPageLayout::Point,
                                  c.claimed);
        const QRect area = printableAreaInTenthsMm(printableLayout(claimed));
        EXPECT_NEAR(area.left(), c.area.left(), 1);
        EXPECT_NEAR(area.top(), c.area.top(), 1);
        EXPECT_NEAR(area.width(), c.area.width(), 1);
        EXPECT_NEAR(area.height(), c.area.height(), 1);
        // The device metrics say the same.
        EXPECT_GE(pageLayoutMetric(printableLayout(claimed), 600, kPhysicalOffsetX), 0);
        EXPECT_LE(pageLayoutMetric(printableLayout(claimed), 600, kPhysicalOffsetX)
                      + pageLayoutMetric(printableLayout(claimed), 600, kHorzRes),
                  pageLayoutMetric(printableLayout(claimed), 600, kPhysicalWidth));
    }
}

} // namespace
} // namespace zanomi
