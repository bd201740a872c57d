// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "generator/randomsource.h"

#include <chrono>

namespace zanomi {

// Mixes two clocks into a seed and holds the one shared source, which draws from seed 0 until
// reseeded.
void RandomSource::seedFromClock()
{
    seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())
         ^ static_cast<std::uint64_t>(
             std::chrono::system_clock::now().time_since_epoch().count()));
}

RandomSource &programRandom()
{
    // Built on the first call, so even static initialisers elsewhere get a constructed source.
    static RandomSource source;
    return source;
}

} // namespace zanomi
