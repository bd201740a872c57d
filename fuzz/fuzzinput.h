// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The input layout the settings and generator targets share, chosen so that the seed corpora
// stay readable text files:
//
//   line 1   one character per radio-group selection, its item index counted from '0'
//            ('0' is item 0, '3' item 3; any other byte gives an index outside the group,
//            '/' is -1, 'a' is 49)
//   line 2   the text typed as the minimum
//   line 3   the text typed as the maximum (everything after the second line break)
//
// A missing line is an empty text, which the rules must refuse like any other bad number.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <QString>

namespace zanomi::fuzz {

struct SettingsInput
{
    std::vector<int> selections;
    QString minText;
    QString maxText;
};

inline SettingsInput parseSettingsInput(const std::uint8_t *data, std::size_t size,
                                        std::size_t selectionCount)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::size_t first = bytes.find('\n');
    const std::string_view selectionLine = bytes.substr(0, first);
    const std::string_view rest =
        first == std::string_view::npos ? std::string_view() : bytes.substr(first + 1);
    const std::size_t second = rest.find('\n');
    const std::string_view minLine = rest.substr(0, second);
    const std::string_view maxLine =
        second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);

    SettingsInput input;
    for (std::size_t i = 0; i < selectionCount; ++i)
        input.selections.push_back(i < selectionLine.size()
                                       ? int(static_cast<unsigned char>(selectionLine[i])) - '0'
                                       : 0);
    input.minText = QString::fromUtf8(minLine.data(), qsizetype(minLine.size()));
    input.maxText = QString::fromUtf8(maxLine.data(), qsizetype(maxLine.size()));
    return input;
}

// A seed for the generator's random source taken from the whole input (FNV-1a), so that
// every input replays exactly.
inline std::uint64_t inputSeed(const std::uint8_t *data, std::size_t size)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// Stops the run with the input saved: libFuzzer treats an abort as a crash.
[[noreturn]] void fail(const char *what, const QString &detail = {});

} // namespace zanomi::fuzz
