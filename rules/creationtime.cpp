// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/creationtime.h"

#include <QString>

#include "rules/usererror.h"

namespace zanomi {

// Reads a count of seconds digit by digit; an empty value means no time was given, and anything
// but plain digits up to the limit throws.
std::optional<std::int64_t> creationTimeFrom(const QByteArray &sourceDateEpoch)
{
    if (sourceDateEpoch.isEmpty())
        return std::nullopt;
    std::int64_t seconds = 0;
    bool valid = true;
    for (const char c : sourceDateEpoch) {
        valid = valid && c >= '0' && c <= '9';
        if (!valid)
            break;
        seconds = seconds * 10 + (c - '0');
        // Checked after every digit, so a long text stops at the first step past the limit instead
        // of growing on towards overflow.
        valid = seconds <= kLatestCreationTime;
    }
    if (!valid)
        throw UserError(QStringLiteral("環境変数 SOURCE_DATE_EPOCH の値「%1」は日時として使えません。"
                                       "1970年1月1日 0時（UTC）からの秒数を、0 から %2 までの整数で指定してください")
                            .arg(QString::fromLocal8Bit(sourceDateEpoch))
                            .arg(kLatestCreationTime));
    return seconds;
}

} // namespace zanomi
