// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/settingsrules.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "generator/answercounter.h"
#include "rules/numberconversion.h"
#include "rules/usererror.h"

namespace zanomi {

namespace {

constexpr int kOperationCount = 2;
constexpr int kNumberKindCount = 3;
constexpr int kPlacementCount = 2;
constexpr int kConsecutiveNumbers = 0;
constexpr int kNoConsecutivePlacement = 0;

// max - min must be at least vertexCount + 4: a run of vertexCount consecutive numbers can then
// start at min, min + 1, ..., min + 5, six places for the six puzzles of a worksheet.
constexpr int kRangeSpare = 4;

// Indexed by operation, polygon kind and number kind. The lines are kept whole rather than
// assembled, because the sentence is broken at a different word for each number kind and the
// addition-triangle line for numbers totalling zero leaves out "１回ずつ".
constexpr std::u16string_view kLine1[kOperationCount][kPolygonKindCount][kNumberKindCount] = {
    { // addition
        { // triangle
            u"　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
            u"　任意の３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指",
            u"　任意の３つの数を使って、頂点の和がそれぞれの辺の間の指定された",
        },
        { // square
            u"　連続した４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
            u"　任意の４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指",
            u"　任意の４つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された",
        },
        { // pentagon
            u"　連続した５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
            u"　任意の５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指",
            u"　任意の５つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された",
        },
        { // hexagon
            u"　連続した６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の",
            u"　任意の６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指",
            u"　任意の６つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の指定された",
        },
    },
    { // multiplication
        { // triangle
            u"　連続した３つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の",
            u"　任意の３つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指",
            u"　任意の３つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された",
        },
        { // square
            u"　連続した４つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の",
            u"　任意の４つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指",
            u"　任意の４つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された",
        },
        { // pentagon
            u"　連続した５つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の",
            u"　任意の５つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指",
            u"　任意の５つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された",
        },
        { // hexagon
            u"　連続した６つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の",
            u"　任意の６つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指",
            u"　任意の６つの数を１回ずつ使って、頂点の積がそれぞれの辺の間の指定された",
        },
    },
};

// The answer counter judges a puzzle by whether its question says "１回ずつ"; that rule must
// agree with the texts the pupil reads.
constexpr bool lineOneAgreesWithTheCounter()
{
    for (int operation = 0; operation < kOperationCount; ++operation)
        for (int kind = 0; kind < kPolygonKindCount; ++kind)
            for (int numbers = 0; numbers < kNumberKindCount; ++numbers) {
                const bool saysEachOnce =
                    kLine1[operation][kind][numbers].find(u"１回ずつ") != std::u16string_view::npos;
                if (saysEachOnce != questionSaysEachOnce(operation, vertexCountOf(kind),
                                                         NumberKind(numbers)))
                    return false;
            }
    return true;
}
static_assert(lineOneAgreesWithTheCounter());

// Each prefix carries on the sentence from where its line 1 breaks off.
constexpr std::u16string_view kLine2Prefix[kNumberKindCount] = {
    u"指定された数になるように入れなさい。(数は",
    u"定された数になるように入れなさい。(数は",
    u"数になるように入れなさい。(正の数は",
};

QString toQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The radio groups always have one of their items selected, so a bad index means the caller
// is wrong; refusing with the setting's caption beats reading past a table.
void checkIndex(int index, int count, const QString &settingName)
{
    if (index < 0 || index >= count)
        throw UserError(QStringLiteral("「%1」の項目番号 %2 は範囲外です").arg(settingName).arg(index));
}

void checkVertexCount(int vertexCount)
{
    if (vertexCount < kMinVertexCount || vertexCount > kMaxVertexCount)
        throw UserError(QStringLiteral("頂点の数 %1 は範囲外です").arg(vertexCount));
}

QString operationName() { return QStringLiteral("演算の種類"); }
QString polygonKindName() { return QStringLiteral("多角形の種類"); }
QString numberKindName() { return QStringLiteral("数の種類"); }
QString placementName() { return QStringLiteral("数の配置の連続性"); }

} // namespace

int vertexCountForPolygon(int polygonKind)
{
    checkIndex(polygonKind, kPolygonKindCount, polygonKindName());
    return vertexCountOf(polygonKind);
}

QString questionLine1(int operation, int polygonKind, int numberKind)
{
    checkIndex(operation, kOperationCount, operationName());
    checkIndex(polygonKind, kPolygonKindCount, polygonKindName());
    checkIndex(numberKind, kNumberKindCount, numberKindName());
    return toQString(kLine1[operation][polygonKind][numberKind]);
}

QString questionLine2Prefix(int numberKind)
{
    checkIndex(numberKind, kNumberKindCount, numberKindName());
    return toQString(kLine2Prefix[numberKind]);
}

QString questionLine2(int numberKind, const QString &minText, const QString &maxText)
{
    return questionLine2Prefix(numberKind) + minText + QChar(u'～') + maxText
        + QStringLiteral("のどれか)");
}

RangeTexts repairRange(const RangeTexts &texts, int vertexCount)
{
    checkVertexCount(vertexCount);
    std::int32_t minValue = toInt32(texts.minText);
    std::int32_t maxValue = toInt32(texts.maxText);

    RangeTexts repaired = texts;
    if (minValue >= maxValue) {
        std::swap(repaired.minText, repaired.maxText);
        std::swap(minValue, maxValue);
    }

    // Widening must not wrap past the top of the 32-bit range: a wrapped maximum would land
    // far below the minimum and hand the generator a reversed range. Refusing leaves the
    // teacher's texts as they were, with the limit to aim for.
    constexpr std::int64_t kLargestValue = std::numeric_limits<std::int32_t>::max();
    const std::int64_t smallestMax = std::int64_t(minValue) + vertexCount + kRangeSpare;
    if (smallestMax > kLargestValue) {
        const std::int64_t largestMin = kLargestValue - vertexCount - kRangeSpare;
        throw UserError(QStringLiteral("最小値が大きすぎます。最小値は %1 以下にしてください")
                            .arg(largestMin));
    }
    if (maxValue < smallestMax)
        repaired.maxText = QString::number(smallestMax);
    return repaired;
}

int allowedPlacement(int numberKind, int placement)
{
    checkIndex(numberKind, kNumberKindCount, numberKindName());
    checkIndex(placement, kPlacementCount, placementName());
    return numberKind == kConsecutiveNumbers ? placement : kNoConsecutivePlacement;
}

SettledQuestion settleQuestion(int operation, int polygonKind, int numberKind, const RangeTexts &typed)
{
    SettledQuestion settled;
    settled.range = repairRange(typed, vertexCountForPolygon(polygonKind));
    settled.line1 = questionLine1(operation, polygonKind, numberKind);
    settled.line2 = questionLine2(numberKind, settled.range.minText, settled.range.maxText);
    return settled;
}

GeneratorInput generatorInputFor(int polygonKind, const QString &minText, const QString &maxText,
                                 int numberKind, int placement)
{
    GeneratorInput input;
    input.vertexCount = vertexCountOf(polygonKind);
    input.minValue = toInt32(minText);
    input.maxValue = toInt32(maxText);
    input.kind = NumberKind(numberKind);
    input.placement = Placement(placement);
    return input;
}

} // namespace zanomi
