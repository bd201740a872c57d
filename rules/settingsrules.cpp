// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rules/settingsrules.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "generator/answercounter.h"
#include "rules/linetext.h"
#include "rules/numberconversion.h"
#include "rules/usererror.h"

namespace zanomi {

namespace {

constexpr int kOperationCount = kChoiceCount<Operation>;
constexpr int kNumberKindCount = kChoiceCount<NumberKind>;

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
                if (saysEachOnce != questionSaysEachOnce(Operation(operation), vertexCountOf(PolygonKind(kind)),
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

// The end of line 2, after the range.
constexpr std::u16string_view kLine2End = u"のどれか)";

// The initial question lines are those the rules compose for the initial settings.
constexpr bool initialLinesAreComposed()
{
    const WorksheetSettings &initial = kInitialSettings;
    if (kLine1[int(initial.choices.operation)][int(initial.choices.polygonKind)][int(initial.choices.numberKind)] != initial.line1)
        return false;
    std::u16string_view rest = initial.line2;
    for (const std::u16string_view piece : {kLine2Prefix[int(initial.choices.numberKind)], initial.minText,
                                            std::u16string_view(u"～"), initial.maxText, kLine2End}) {
        if (!rest.starts_with(piece))
            return false;
        rest.remove_prefix(piece.size());
    }
    return rest.empty();
}
static_assert(initialLinesAreComposed());

// A choice cast from a bad index holds no item; refusing with the setting's caption beats
// reading past a table.
template <typename Choice>
void checkChoice(Choice choice)
{
    if (!isChoice(choice))
        (void)choiceAt<Choice>(int(choice));
}

void checkVertexCount(int vertexCount)
{
    if (!isVertexCount(vertexCount))
        throw UserError(QStringLiteral("頂点の数 %1 は範囲外です").arg(vertexCount));
}

} // namespace

QString questionLine1(Operation operation, PolygonKind polygonKind, NumberKind numberKind)
{
    checkChoice(operation);
    checkChoice(polygonKind);
    checkChoice(numberKind);
    return toQString(kLine1[int(operation)][int(polygonKind)][int(numberKind)]);
}

QString questionLine2Prefix(NumberKind numberKind)
{
    checkChoice(numberKind);
    return toQString(kLine2Prefix[int(numberKind)]);
}

QString questionLine2(NumberKind numberKind, const QString &minText, const QString &maxText)
{
    // A tab may stand before a number like a blank, and is printed as one.
    return questionLine2Prefix(numberKind) + lineText(minText) + QChar(u'～') + lineText(maxText)
        + toQString(kLine2End);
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
    const std::int64_t smallestMax = std::int64_t(minValue) + smallestRangeWidth(vertexCount);
    if (smallestMax > kLargestValue) {
        const std::int64_t largestMin = kLargestValue - smallestRangeWidth(vertexCount);
        throw UserError(QStringLiteral("最小値が大きすぎます。最小値は %1 以下にしてください")
                            .arg(largestMin));
    }
    if (maxValue < smallestMax)
        repaired.maxText = QString::number(smallestMax);
    return repaired;
}

Placement allowedPlacement(NumberKind numberKind, Placement placement)
{
    checkChoice(numberKind);
    checkChoice(placement);
    return numberKind == NumberKind::Consecutive ? placement : Placement::Shuffled;
}

SettledQuestion settleQuestion(Operation operation, PolygonKind polygonKind, NumberKind numberKind,
                               const RangeTexts &typed)
{
    checkChoice(polygonKind);
    SettledQuestion settled;
    settled.range = repairRange(typed, vertexCountOf(polygonKind));
    settled.line1 = questionLine1(operation, polygonKind, numberKind);
    settled.line2 = questionLine2(numberKind, settled.range.minText, settled.range.maxText);
    return settled;
}

GeneratorInput generatorInputFor(PolygonKind polygonKind, const QString &minText, const QString &maxText,
                                 NumberKind numberKind, Placement placement)
{
    GeneratorInput input;
    input.vertexCount = vertexCountOf(polygonKind);
    input.minValue = toInt32(minText);
    input.maxValue = toInt32(maxText);
    input.kind = numberKind;
    input.placement = placement;
    return input;
}

} // namespace zanomi
