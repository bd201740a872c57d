// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The printer page as measured when the settings window is shown: paper size, printable
// offsets and printable size, each in printer dots and in tenths of a millimetre.

#include <cstdint>
#include <functional>

namespace zanomi {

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
// (codes as PrinterSettings::PrinterMetric).
PageGeometry measurePageGeometry(const std::function<int(int code)> &printerMetric);

} // namespace zanomi
