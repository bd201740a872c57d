// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "generator/answercounter.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "generator/generator.h"

namespace zanomi {

namespace {

// Wide enough for every sum, difference and product of two 64-bit numbers met on the way.
__extension__ using Wide = __int128;
using Interval = std::pair<Wide, Wide>; // both ends included
using Intervals = std::vector<Interval>;

constexpr Wide kLowest = std::numeric_limits<std::int64_t>::min();
constexpr Wide kHighest = std::numeric_limits<std::int64_t>::max();

int next(int k, int n) { return (k + 1) % n; }
int prior(int k, int n) { return (k + n - 1) % n; }

bool productsUseEachOnce(const AnswerRules &rules)
{
    return rules.operation == Operation::Multiplication || rules.eachOnce;
}

// The numbers a single vertex may hold, as intervals.
Intervals allowedValues(const AnswerRules &rules)
{
    const Wide lo = rules.minValue;
    const Wide hi = rules.maxValue;
    if (rules.kind != NumberKind::TotalZero)
        return lo <= hi ? Intervals{{lo, hi}} : Intervals{};
    // The question bounds only the positive numbers ("正の数は…"): 0 and the negative
    // numbers are the pupil's to use as well.
    const Wide positiveLo = std::max<Wide>(lo, 1);
    if (positiveLo > hi)
        return {{kLowest, 0}};
    if (positiveLo == 1)
        return {{kLowest, hi}};
    return {{kLowest, 0}, {positiveLo, hi}};
}

bool inIntervals(const Intervals &intervals, Wide value)
{
    return std::any_of(intervals.begin(), intervals.end(),
                       [value](const Interval &i) { return i.first <= value && value <= i.second; });
}

Intervals intersect(const Intervals &a, const Intervals &b)
{
    Intervals result;
    for (const Interval &x : a) {
        for (const Interval &y : b) {
            const Wide lo = std::max(x.first, y.first);
            const Wide hi = std::min(x.second, y.second);
            if (lo <= hi)
                result.push_back({lo, hi});
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool keepsRulesWide(const AnswerRules &rules, const Wide *values)
{
    const int n = rules.vertexCount;
    if (!isVertexCount(n))
        return false;
    const Intervals allowed = allowedValues(rules);
    for (int k = 0; k < n; ++k) {
        if (values[k] < kLowest || values[k] > kHighest || !inIntervals(allowed, values[k]))
            return false;
    }
    if (rules.hint && (rules.hint->vertex < 0 || rules.hint->vertex >= n
                       || values[rules.hint->vertex] != rules.hint->value))
        return false;
    std::array<Wide, kMaxVertexCount> sorted{};
    std::copy(values, values + n, sorted.begin());
    std::sort(sorted.begin(), sorted.begin() + n);
    const bool distinct = std::adjacent_find(sorted.begin(), sorted.begin() + n) == sorted.begin() + n;
    if ((productsUseEachOnce(rules) || rules.kind == NumberKind::Consecutive) && !distinct)
        return false;
    if (rules.kind == NumberKind::Consecutive && sorted[n - 1] - sorted[0] != n - 1)
        return false;
    return true;
}

// Counts the answers handed to it, keeping the first two.
struct Tally
{
    AnswerCount result;
    Wide count = 0;

    void add(const Wide *values, int n)
    {
        if (count < 2) {
            Answer &answer = count == 0 ? result.first : result.second;
            for (int k = 0; k < n; ++k)
                answer[k] = std::int64_t(values[k]);
        }
        ++count;
    }
    void addMany(Wide many) { count += many; }

    AnswerCount done()
    {
        result.count = count > kHighest ? std::numeric_limits<std::int64_t>::max() : std::int64_t(count);
        return result;
    }
};

// ---- Sums ----------------------------------------------------------------------------------

// Vertex k holds constant[k] + sign[k] * t, where t is the number on vertex 0.
struct SumChain
{
    std::array<Wide, kMaxVertexCount> constant{};
    std::array<int, kMaxVertexCount> sign{};
};

std::array<Wide, kMaxVertexCount> valuesAt(const SumChain &chain, int n, Wide t)
{
    std::array<Wide, kMaxVertexCount> values{};
    for (int k = 0; k < n; ++k)
        values[k] = chain.constant[k] + chain.sign[k] * t;
    return values;
}

void tryOne(const AnswerRules &rules, const SumChain &chain, Wide t, Tally &tally)
{
    const auto values = valuesAt(chain, rules.vertexCount, t);
    if (keepsRulesWide(rules, values.data()))
        tally.add(values.data(), rules.vertexCount);
}

// The chain of a puzzle's edges: going round from vertex 0, each next vertex is its edge less
// the vertex before.
SumChain sumChain(int n, std::span<const std::int64_t> edges)
{
    SumChain chain;
    chain.sign[0] = 1;
    for (int k = 1; k < n; ++k) {
        chain.constant[k] = Wide(edges[k]) - chain.constant[k - 1];
        chain.sign[k] = -chain.sign[k - 1];
    }
    return chain;
}

// An odd polygon: going round once comes back to 2t, which the closing edge fixes, so there
// is one candidate at most.
AnswerCount countOddSums(const AnswerRules &rules, const SumChain &chain, Wide closing)
{
    Tally tally;
    if (closing % 2 == 0)
        tryOne(rules, chain, closing / 2, tally);
    return tally.done();
}

// An even polygon's family of consecutive runs: two vertices of opposite sign must lie within
// n-1 of each other, which leaves a handful of values of t to try.
AnswerCount countConsecutiveFamily(const AnswerRules &rules, const SumChain &chain)
{
    const int n = rules.vertexCount;
    std::vector<Wide> candidates;
    for (int a = 0; a < n; a += 2) {
        for (int b = 1; b < n; b += 2) {
            for (int d = -(n - 1); d <= n - 1; ++d) {
                const Wide twice = d - (chain.constant[a] - chain.constant[b]);
                if (twice % 2 == 0)
                    candidates.push_back(twice / 2);
            }
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    Tally tally;
    for (const Wide t : candidates)
        tryOne(rules, chain, t, tally);
    return tally.done();
}

// An even polygon's family of arbitrary or total-zero numbers: the values of t that keep every
// vertex in its allowed set, as intervals, less those that make two vertices equal. Only the
// first two answers are written out; the rest are counted.
AnswerCount countFamilyIntervals(const AnswerRules &rules, const SumChain &chain)
{
    const int n = rules.vertexCount;
    Tally tally;
    const Intervals allowed = allowedValues(rules);
    Intervals feasible{{kLowest * 4, kHighest * 4}};
    for (int k = 0; k < n; ++k) {
        Intervals forT;
        for (const Interval &v : allowed) {
            if (chain.sign[k] > 0)
                forT.push_back({v.first - chain.constant[k], v.second - chain.constant[k]});
            else
                forT.push_back({chain.constant[k] - v.second, chain.constant[k] - v.first});
        }
        feasible = intersect(feasible, forT);
    }
    std::vector<Wide> excluded;
    if (rules.eachOnce) {
        for (int a = 0; a < n; ++a) {
            for (int b = a + 1; b < n; ++b) {
                const Wide gap = chain.constant[b] - chain.constant[a];
                if (chain.sign[a] == chain.sign[b]) {
                    if (gap == 0)
                        return tally.done(); // always equal
                } else if (gap % 2 == 0) {
                    excluded.push_back(gap / (chain.sign[a] - chain.sign[b]));
                }
            }
        }
    }
    std::sort(excluded.begin(), excluded.end());
    excluded.erase(std::unique(excluded.begin(), excluded.end()), excluded.end());
    const auto isExcluded = [&excluded](Wide t) {
        return std::binary_search(excluded.begin(), excluded.end(), t);
    };
    for (const Interval &range : feasible) {
        Wide many = range.second - range.first + 1;
        for (const Wide t : excluded)
            many -= (range.first <= t && t <= range.second) ? 1 : 0;
        Wide t = range.first;
        while (tally.count < 2 && many > 0 && t <= range.second) {
            if (!isExcluded(t)) {
                const auto values = valuesAt(chain, n, t);
                tally.add(values.data(), n);
                --many;
            }
            ++t;
        }
        tally.addMany(many);
    }
    return tally.done();
}

// Every vertex is t or -t plus a constant, t the number on vertex 0. An odd polygon fixes t;
// an even one either has no answer or a whole family, which a hint narrows to one member.
AnswerCount countSums(const AnswerRules &rules, std::span<const std::int64_t> edges)
{
    const int n = rules.vertexCount;
    const SumChain chain = sumChain(n, edges);
    const Wide closing = Wide(edges[0]) - chain.constant[n - 1];
    if (n % 2 == 1)
        return countOddSums(rules, chain, closing);
    // Going round once comes back to t itself.
    if (closing != 0)
        return {};
    if (rules.hint) {
        Tally tally;
        const int h = rules.hint->vertex;
        if (h >= 0 && h < n)
            tryOne(rules, chain, chain.sign[h] * (Wide(rules.hint->value) - chain.constant[h]), tally);
        return tally.done();
    }
    if (rules.kind == NumberKind::Consecutive)
        return countConsecutiveFamily(rules, chain);
    return countFamilyIntervals(rules, chain);
}

// ---- Products ------------------------------------------------------------------------------

using U64 = std::uint64_t;
__extension__ using U128 = unsigned __int128;

U64 mulMod(U64 a, U64 b, U64 m) { return U64(U128(a) * b % m); }

U64 powMod(U64 base, U64 exponent, U64 m)
{
    U64 result = 1 % m;
    base %= m;
    while (exponent) {
        if (exponent & 1)
            result = mulMod(result, base, m);
        base = mulMod(base, base, m);
        exponent >>= 1;
    }
    return result;
}

// Deterministic for every 64-bit number with these bases.
bool isPrime(U64 n)
{
    if (n < 2)
        return false;
    for (const U64 p : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
        if (n % p == 0)
            return n == p;
    }
    U64 d = n - 1;
    int s = 0;
    while ((d & 1) == 0) {
        d >>= 1;
        ++s;
    }
    for (const U64 a : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
        U64 x = powMod(a, d, n);
        if (x == 1 || x == n - 1)
            continue;
        bool composite = true;
        for (int r = 1; r < s && composite; ++r) {
            x = mulMod(x, x, n);
            composite = x != n - 1;
        }
        if (composite)
            return false;
    }
    return true;
}

// A proper factor of an odd composite n (Pollard's rho, Brent's cycle finding).
U64 properFactor(U64 n)
{
    for (U64 c = 1;; ++c) {
        U64 y = 2, x = 2, g = 1, q = 1, ys = 2;
        const auto f = [&](U64 v) { return (mulMod(v, v, n) + c) % n; };
        U64 r = 1;
        constexpr U64 kBatch = 64;
        do {
            x = y;
            for (U64 i = 0; i < r; ++i)
                y = f(y);
            for (U64 k = 0; k < r && g == 1; k += kBatch) {
                ys = y;
                for (U64 i = 0; i < std::min(kBatch, r - k); ++i) {
                    y = f(y);
                    q = mulMod(q, x > y ? x - y : y - x, n);
                }
                g = std::gcd(q, n);
            }
            r *= 2;
        } while (g == 1);
        if (g == n) {
            do {
                ys = f(ys);
                g = std::gcd(x > ys ? x - ys : ys - x, n);
            } while (g == 1);
        }
        if (g != n)
            return g;
    }
}

void factorInto(U64 n, std::vector<U64> &primes)
{
    if (n == 1)
        return;
    if (isPrime(n)) {
        primes.push_back(n);
        return;
    }
    const U64 factor = properFactor(n);
    factorInto(factor, primes);
    factorInto(n / factor, primes);
}

// The positive divisors of n >= 1.
std::vector<U64> divisorsOf(U64 n)
{
    std::vector<U64> primes;
    for (U64 p = 2; p < 200 && p * p <= n; ++p) {
        while (n % p == 0) {
            primes.push_back(p);
            n /= p;
        }
    }
    factorInto(n, primes);
    std::sort(primes.begin(), primes.end());
    std::vector<U64> divisors{1};
    for (std::size_t i = 0; i < primes.size();) {
        std::size_t j = i;
        while (j < primes.size() && primes[j] == primes[i])
            ++j;
        const std::size_t before = divisors.size();
        U64 power = 1;
        for (std::size_t e = i; e < j; ++e) {
            power *= primes[i];
            for (std::size_t d = 0; d < before; ++d)
                divisors.push_back(divisors[d] * power);
        }
        i = j;
    }
    return divisors;
}

U64 magnitude(std::int64_t v) { return v < 0 ? U64(0) - U64(v) : U64(v); }

// Walks from vertex `from` holding `start` along `steps` edges, each next vertex being the
// edge divided by the vertex before; false where a division does not come out whole.
bool walkProducts(std::span<const std::int64_t> edges, int n, int from, Wide start, int steps,
                  std::array<Wide, kMaxVertexCount> &values)
{
    values[from] = start;
    int k = from;
    for (int s = 0; s < steps; ++s) {
        const int to = next(k, n);
        const Wide edge = edges[to];
        if (values[k] == 0 || edge % values[k] != 0)
            return false;
        values[to] = edge / values[k];
        k = to;
    }
    return true;
}

AnswerCount countProducts(const AnswerRules &rules, std::span<const std::int64_t> edges)
{
    const int n = rules.vertexCount;
    Tally tally;
    std::array<Wide, kMaxVertexCount> values{};
    const auto tryValues = [&] {
        if (keepsRulesWide(rules, values.data()))
            tally.add(values.data(), n);
    };

    std::vector<int> zeroEdges;
    for (int j = 0; j < n; ++j) {
        if (edges[j] == 0)
            zeroEdges.push_back(j);
    }

    if (zeroEdges.empty()) {
        // No vertex is 0; vertex j divides both its edges. The vertex whose edges share
        // the fewest factors gives the fewest numbers to try.
        int best = 0;
        U64 bestCommon = 0;
        for (int j = 0; j < n; ++j) {
            const U64 common = std::gcd(magnitude(edges[j]), magnitude(edges[next(j, n)]));
            if (j == 0 || common < bestCommon) {
                best = j;
                bestCommon = common;
            }
        }
        const auto tryStart = [&](int vertex, Wide start) {
            if (walkProducts(edges, n, vertex, start, n - 1, values)
                && Wide(edges[vertex]) == values[prior(vertex, n)] * values[vertex])
                tryValues();
        };
        if (rules.hint) {
            if (rules.hint->vertex >= 0 && rules.hint->vertex < n && rules.hint->value != 0)
                tryStart(rules.hint->vertex, rules.hint->value);
            return tally.done();
        }
        for (const U64 d : divisorsOf(bestCommon)) {
            tryStart(best, Wide(d));
            tryStart(best, -Wide(d));
        }
        return tally.done();
    }

    // Each number is used once, so only one vertex can be 0, and then exactly its two edges
    // are 0. The others form a path from the vertex after it round to the vertex before it.
    if (zeroEdges.size() != 2)
        return tally.done();
    int zero = -1;
    for (int z = 0; z < n; ++z) {
        if (edges[z] == 0 && edges[next(z, n)] == 0)
            zero = z;
    }
    if (zero < 0)
        return tally.done();
    values[zero] = 0;
    const int start = next(zero, n);
    const std::int64_t firstEdge = edges[next(start, n)];
    for (const U64 d : divisorsOf(magnitude(firstEdge))) {
        for (const Wide candidate : {Wide(d), -Wide(d)}) {
            if (walkProducts(edges, n, start, candidate, n - 2, values))
                tryValues();
        }
    }
    return tally.done();
}

} // namespace

AnswerRules answerRulesFor(Operation operation, const GeneratorInput &input)
{
    AnswerRules rules;
    rules.operation = operation;
    rules.vertexCount = input.vertexCount;
    rules.kind = input.kind;
    rules.minValue = input.minValue;
    rules.maxValue = input.maxValue;
    rules.eachOnce = questionSaysEachOnce(operation, input.vertexCount, input.kind);
    return rules;
}

std::int64_t edgeValue(Operation operation, std::int64_t first, std::int64_t second)
{
    const Wide a = first;
    const Wide b = second;
    const Wide edge = operation == Operation::Multiplication ? a * b : a + b;
    return std::int64_t(std::clamp(edge, kLowest, kHighest));
}

Answer edgeValues(Operation operation, int vertexCount, std::span<const std::int64_t> values)
{
    Answer edges{};
    for (int j = 0; j < vertexCount; ++j)
        edges[j] = edgeValue(operation, values[prior(j, vertexCount)], values[j]);
    return edges;
}

Answer edgeValues(Operation operation, int vertexCount, const Puzzle &puzzle)
{
    vertexCount = std::clamp(vertexCount, 0, kMaxVertexCount);
    std::array<std::int64_t, kMaxVertexCount> values{};
    for (int k = 0; k < vertexCount; ++k)
        values[k] = puzzle.vertices[k].value;
    return edgeValues(operation, vertexCount, values);
}

AnswerCount countAnswers(const AnswerRules &rules, std::span<const std::int64_t> edges)
{
    if (!isVertexCount(rules.vertexCount) || std::ssize(edges) < rules.vertexCount)
        return {};
    return rules.operation == Operation::Multiplication ? countProducts(rules, edges) : countSums(rules, edges);
}

bool keepsRules(const AnswerRules &rules, std::span<const std::int64_t> values)
{
    if (!isVertexCount(rules.vertexCount) || std::ssize(values) < rules.vertexCount)
        return false;
    std::array<Wide, kMaxVertexCount> wide{};
    for (int k = 0; k < rules.vertexCount; ++k)
        wide[k] = values[k];
    return keepsRulesWide(rules, wide.data());
}

} // namespace zanomi
