// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's one source of chance.
//
// Every random choice (puzzle numbers, the hint vertex) is a draw U(n): a whole number from
// 0 to n-1, all equally likely. The source is seeded once from the clock when the program
// starts; tests seed it themselves to make a failure reproducible. Draws are exact for any
// n up to 2^63, so ranges wider than 32 bits never wrap.

#include <cstdint>
#include <random>

namespace zanomi {

class RandomSource
{
public:
    explicit RandomSource(std::uint64_t seed = 0) : m_engine(seed) {}

    void seed(std::uint64_t value) { m_engine.seed(value); }
    void seedFromClock();

    // U(n); n must be at least 1.
    std::uint64_t draw(std::uint64_t n)
    {
        return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(m_engine);
    }

private:
    std::mt19937_64 m_engine;
};

// The program-wide source shared by the generator and the figures.
RandomSource &programRandom();

} // namespace zanomi
