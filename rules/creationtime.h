// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The creation date a document is asked to carry from outside, the convention of
// reproducible builds (SOURCE_DATE_EPOCH). The programs read the variable where they meet
// their environment (zanomi-pdf's command environment, the print preview's documents); the
// PDF writer only takes the date it is given.

#include <cstdint>
#include <optional>

#include <QByteArray>

namespace zanomi {

// The latest creation date a PDF date can hold: 9999-12-31 23:59:59 UTC.
inline constexpr std::int64_t kLatestCreationTime = 253402300799;

// The creation date SOURCE_DATE_EPOCH's value asks for: seconds since 1970-01-01 00:00 UTC
// written in ASCII digits (as `date +%s` prints them), 0 to kLatestCreationTime. Nothing when
// the value is empty (the variable unset or empty); throws UserError, naming the value, for
// anything else, so that no document says another date than the one asked for.
[[nodiscard]] std::optional<std::int64_t> creationTimeFrom(const QByteArray &sourceDateEpoch);

} // namespace zanomi
