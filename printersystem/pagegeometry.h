// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The printer page in numbers: the device metric codes a printer answers, the page as
// measured when the settings window is shown (paper size, printable offsets and printable
// size, each in printer dots and in tenths of a millimetre), and the one rule that turns a
// printer's page layout into those metrics.

#include <cstdint>
#include <functional>

#include <QPageLayout>
#include <QRect>

namespace zanomi {

// Device metric codes, as PrinterMetric answers them.
enum PrinterMetricCode {
    kLogPixelsX = 1,
    kLogPixelsY = 2,
    kPhysicalWidth = 3,
    kPhysicalHeight = 4,
    kHorzRes = 5,
    kVertRes = 6,
    kPhysicalOffsetY = 7,
    kPhysicalOffsetX = 9,
};

// Paper code of A4 in the printer system's numbering.
inline constexpr int kPaperA4 = 9;

// The resolution the program's printer is set to: the stored settings ask for 600 dpi.
inline constexpr int kStoredResolution = 600;

struct PageGeometry
{
    std::int32_t PaperWidthDots = 0;
    std::int32_t PaperHeightDots = 0;
    std::int32_t PaperWidth = 0;
    std::int32_t PaperHeight = 0;
    std::int32_t PrintLeftDots = 0;
    std::int32_t PrintTopDots = 0;
    std::int32_t PrintWidthDots = 0;
    std::int32_t PrintHeightDots = 0;
    std::int32_t PrintLeft = 0;
    std::int32_t PrintTop = 0;
    std::int32_t PrintWidth = 0;
    std::int32_t PrintHeight = 0;

    bool operator==(const PageGeometry &) const = default;
};

// Dots to tenths of a millimetre: dots × 254 ÷ dpi, cut toward zero (4960 dots at 600 dpi
// give 2099, not 2100). Without a resolution (no printer) the measure is 0.
std::int32_t dotsToTenthsMm(std::int32_t dots, std::int32_t dpi);

// Measures the page from device metrics, asking for the resolution anew at each conversion
// (codes above).
PageGeometry measurePageGeometry(const std::function<int(int code)> &printerMetric);

// The printer's real printable area: the sheet less the margins the device cannot reach,
// whatever mode and margins the layout was given (a printer set to full-page mode would
// report the whole sheet). An area the printer claims beyond the paper is cut to the paper;
// margins that leave no area at all count as none.
QPageLayout printableLayout(QPageLayout layout);

// One device metric (codes above) of a printable layout at a resolution; 0 for other codes.
int pageLayoutMetric(const QPageLayout &printable, int resolution, int code);

// The printable area of a printable layout in tenths of a millimetre from the sheet's corner,
// cut toward zero.
QRect printableAreaInTenthsMm(const QPageLayout &printable);

} // namespace zanomi
