// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/batchsettings.h"

#include <limits>

#include "rules/numberconversion.h"
#include "rules/questionline.h"
#include "rules/usererror.h"

namespace zanomi {

namespace {

// Turns the typed texts of a batch into checked values, throwing at the first one refused, so a
// caller never gets a partly settled result. The range and question text are settled together,
// because the composed lines serve as fallbacks for lines not typed. Count and seed have their own
// helpers here, while the other rules come from shared functions.
int checkedCount(const QString &countText)
{
    const std::int32_t count = toInt32(countText);
    if (count < 1 || count > kMaxBatchCount)
        throw UserError(QStringLiteral("枚数は 1 から %1 までで指定してください（%2 は指定できません）")
                            .arg(kMaxBatchCount)
                            .arg(count));
    return count;
}

// Full-width digits are the same digits typed with the input method on.
std::uint64_t checkedSeed(const QString &seedText)
{
    // An empty text has no digit to fail on in the loop, so it is refused from the start.
    bool ok = !seedText.isEmpty();
    QString digits;
    for (const QChar c : seedText) {
        const std::optional<int> digit = decimalDigitValue(c);
        ok = ok && digit.has_value();
        // Rewritten as an ASCII digit, so "１２" reaches the conversion as "12".
        if (digit)
            digits.append(QChar(u'0' + *digit));
    }
    // The conversion clears ok when the digits exceed 64 bits: 18446744073709551615 passes, one
    // more is refused.
    const std::uint64_t seed = ok ? digits.toULongLong(&ok, 10) : 0;
    if (!ok)
        throw UserError(QStringLiteral("乱数の種「%1」は使えません。0 から %2 までの整数で指定してください")
                            .arg(seedText)
                            .arg(std::numeric_limits<std::uint64_t>::max()));
    return seed;
}

} // namespace

SettledBatchSettings settleBatchSettings(const BatchSettings &given)
{
    SettledBatchSettings settled;
    settled.choices = given.choices;

    const SettledQuestion question = settleQuestion(given.choices.operation, given.choices.polygonKind,
                                                    given.choices.numberKind, {given.minText, given.maxText});
    settled.range = question.range;
    settled.line1 = given.line1 ? checkedQuestionLine(*given.line1, 1) : question.line1;
    settled.line2 = given.line2 ? checkedQuestionLine(*given.line2, 2) : question.line2;
    settled.choices.placement = allowedPlacement(given.choices.numberKind, given.choices.placement);

    settled.firstNumber = toInt32(given.firstNumberText);
    settled.count = checkedCount(given.countText);
    // Added in 64 bits, since the sum may not fit in 32. From 2147483647 a count of 1 ends exactly
    // on the limit, while a count of 2 is refused.
    const std::int64_t lastNumber = std::int64_t(settled.firstNumber) + settled.count - 1;
    if (lastNumber > std::numeric_limits<std::int32_t>::max())
        throw UserError(QStringLiteral("問題番号 %1 から %2 枚では、最後の番号が %3 を超えます")
                            .arg(settled.firstNumber)
                            .arg(settled.count)
                            .arg(std::numeric_limits<std::int32_t>::max()));
    if (given.seedText)
        settled.seed = checkedSeed(*given.seedText);
    return settled;
}

} // namespace zanomi
