// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The answer counter on any puzzle and any rules. Input: whitespace-separated whole numbers,
// a missing or unreadable one taken as 0:
//
//   operation corners kind hint min max mode a0 a1 a2 a3 a4 a5
//
// operation 0 sums, 1 products; corners 3..6; kind 0..2; hint -1 none, else the vertex whose
// number is given; mode 0: a0.. are vertex numbers and the edges are made from them, mode 1:
// a0.. are the edges themselves (anywhere in 64 bits).
//
// Checked: every answer handed back keeps the rules and gives the edges; two answers differ;
// vertex numbers that keep the rules are counted; a hint never adds answers; on small
// numbers the count equals a plain search through every assignment.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "generator/answercounter.h"
#include "fuzzinput.h"

namespace {

using namespace zanomi;
using zanomi::fuzz::fail;

std::vector<std::int64_t> numbersOf(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<std::int64_t> numbers;
    std::size_t at = 0;
    while (at < text.size() && numbers.size() < 13) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\t'))
            ++at;
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t')
            ++end;
        if (end == at)
            break;
        std::int64_t value = 0;
        std::from_chars(text.data() + at, text.data() + end, value);
        numbers.push_back(value);
        at = end;
    }
    numbers.resize(13, 0);
    return numbers;
}

bool plainlyKeepsRules(const AnswerRules &rules, const std::vector<std::int64_t> &x)
{
    for (const std::int64_t v : x) {
        const bool inRange = v >= rules.minValue && v <= rules.maxValue;
        if (rules.kind == NumberKind::TotalZero ? !(v <= 0 || inRange) : !inRange)
            return false;
    }
    std::vector<std::int64_t> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    const bool distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    if ((rules.eachOnce || rules.operation == Operation::Multiplication || rules.kind == NumberKind::Consecutive) && !distinct)
        return false;
    if (rules.kind == NumberKind::Consecutive && sorted.back() - sorted.front() != std::int64_t(x.size()) - 1)
        return false;
    return !rules.hint || x[size_t(rules.hint->vertex)] == rules.hint->value;
}

std::int64_t plainSearch(const AnswerRules &rules, const Answer &edges, std::int64_t lo, std::int64_t hi)
{
    const int n = rules.vertexCount;
    std::vector<std::int64_t> x(static_cast<std::size_t>(n));
    std::int64_t count = 0;
    const auto edgeOf = [&](std::int64_t a, std::int64_t b) { return rules.operation == Operation::Multiplication ? a * b : a + b; };
    const auto place = [&](auto &self, int k) -> void {
        for (std::int64_t v = lo; v <= hi; ++v) {
            x[size_t(k)] = v;
            if (k > 0 && edgeOf(x[size_t(k - 1)], v) != edges[size_t(k)])
                continue;
            if (k + 1 < n)
                self(self, k + 1);
            else if (edgeOf(x[size_t(n - 1)], x[0]) == edges[0] && plainlyKeepsRules(rules, x))
                ++count;
        }
    };
    place(place, 0);
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<std::int64_t> in = numbersOf(data, size);
    AnswerRules rules;
    rules.operation = Operation(in[0] & 1);
    rules.vertexCount = 3 + int((in[1] % 4 + 4) % 4);
    rules.kind = NumberKind((in[2] % 3 + 3) % 3);
    const int n = rules.vertexCount;
    rules.minValue = std::int32_t(in[4]);
    rules.maxValue = std::int32_t(in[5]);
    rules.eachOnce = questionSaysEachOnce(rules.operation, n, rules.kind);
    const bool fromValues = in[6] == 0;

    std::array<std::int64_t, kMaxVertexCount> values{};
    Answer edges{};
    for (int k = 0; k < n; ++k)
        (fromValues ? values : edges)[size_t(k)] = fromValues ? std::int32_t(in[size_t(7 + k)]) : in[size_t(7 + k)];
    if (fromValues)
        edges = edgeValues(rules.operation, n, values);
    if (fromValues && in[3] >= 0 && in[3] < n)
        rules.hint = HintVertex{int(in[3]), values[size_t(in[3])]};

    const AnswerCount counted = countAnswers(rules, edges);
    if (counted.count < 0)
        fail("a negative count");
    for (int shown = 0; shown < std::min<std::int64_t>(counted.count, 2); ++shown) {
        const Answer &answer = shown == 0 ? counted.first : counted.second;
        const std::vector<std::int64_t> x(answer.begin(), answer.begin() + n);
        if (!plainlyKeepsRules(rules, x))
            fail("an answer handed back breaks the rules");
        const Answer again = edgeValues(rules.operation, n, x);
        if (!std::equal(edges.begin(), edges.begin() + n, again.begin()))
            fail("an answer handed back gives other edges");
    }
    if (counted.count >= 2 && counted.first == counted.second)
        fail("the second answer is the first one again");
    if (fromValues) {
        const std::vector<std::int64_t> x(values.begin(), values.begin() + n);
        if (plainlyKeepsRules(rules, x) && counted.count < 1)
            fail("numbers that keep the rules are not counted as an answer");
        if (rules.hint) {
            AnswerRules free = rules;
            free.hint.reset();
            if (countAnswers(free, edges).count < counted.count)
                fail("a hint added answers");
        }
    }

    // Small numbers: the plain search can go through every assignment.
    std::int64_t largest = 0;
    for (int j = 0; j < n; ++j)
        largest = std::max(largest, edges[size_t(j)] == INT64_MIN ? INT64_MAX
                                    : edges[size_t(j)] < 0        ? -edges[size_t(j)]
                                                                  : edges[size_t(j)]);
    const bool small = largest <= 40 && rules.minValue >= -20 && rules.maxValue <= 20;
    if (small && rules.minValue <= rules.maxValue) {
        // Total-zero numbers may also be 0 or negative, whatever the range.
        const bool totalZero = rules.kind == NumberKind::TotalZero;
        const std::int64_t lo = totalZero ? std::min<std::int64_t>(rules.minValue, -(largest + 21)) : rules.minValue;
        const std::int64_t hi = totalZero ? std::max<std::int64_t>(rules.maxValue, 0) : rules.maxValue;
        if (plainSearch(rules, edges, lo, hi) != counted.count)
            fail("the count differs from a plain search");
    }
    return 0;
}
