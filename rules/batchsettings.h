// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The settings of a batch of worksheets given as texts (zanomi-pdf's options), checked and
// settled by the window's rules in one step.

#include <cstdint>
#include <optional>

#include <QString>

#include "rules/settingsrules.h"
#include "rules/worksheetsettings.h"

namespace zanomi {

// Most worksheets one run writes; a typing slip of a few zeros would otherwise keep the
// machine busy for hours and fill the disk.
inline constexpr int kMaxBatchCount = 10000;

// The settings as given, texts exactly as typed. The defaults are the settings window's
// initial values; an absent question line is composed by the window's rules.
struct BatchSettings
{
    WorksheetChoices choices = kInitialSettings.choices;
    QString minText = toQString(kInitialSettings.minText);
    QString maxText = toQString(kInitialSettings.maxText);
    QString firstNumberText = toQString(kInitialSettings.firstNumberText);
    std::optional<QString> line1;
    std::optional<QString> line2;
    QString countText = QStringLiteral("1");
    std::optional<QString> seedText; // none: seeded from the clock
};

// What the rules make of them.
struct SettledBatchSettings
{
    WorksheetChoices choices = kInitialSettings.choices; // the placement as the rules allow it
    RangeTexts range;
    QString line1;
    QString line2;
    std::int32_t firstNumber = 1;
    int count = 1; // 1 .. kMaxBatchCount, the last number within 32 bits
    std::optional<std::uint64_t> seed;
};

// Applies the window's rules to the settings and checks them in the order the teacher meets
// the checks in the window: the range (repair, question text), the typed question lines
// (rules/questionline.h), the worksheet number, then the count and seed of a batch. Throws the
// window's own error (ConversionError or UserError, same message) for the first setting it
// refuses. A seed is decimal digits only (full-width ones included): it is a label to write
// down and type again, so "+5", " 5" or "0x5" are refused rather than read as some other
// spelling of a number.
[[nodiscard]] SettledBatchSettings settleBatchSettings(const BatchSettings &given);

} // namespace zanomi
