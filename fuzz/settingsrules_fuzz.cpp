// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings rules as the settings window runs them on a selection change or on leaving
// the minimum or maximum: placement first, then the range repair with the two question lines
// (settleQuestion), and only then are the fields written. Input: the
// selections (operation, polygon, number kind, placement) and the two typed texts, see
// fuzzinput.h.
//
// Afterwards either a clear error was reported and nothing of the range or the question
// changed, or the range holds min < max and max >= min + corners + 4, the texts were only
// exchanged or the maximum raised, and the question lines read as the table of question
// texts has them (built here from how the table is made, not copied from the program).
#include <cstdint>
#include <exception>
#include <optional>

#include "fuzzinput.h"
#include "rules/numberconversion.h"
#include "rules/settingsrules.h"
#include "rules/usererror.h"

namespace {

using zanomi::fuzz::fail;

struct Fields
{
    int placement = 0;
    QString minText;
    QString maxText;
    QString line1 = QStringLiteral("(line 1 as the teacher left it)");
    QString line2 = QStringLiteral("(line 2 as the teacher left it)");
    bool operator==(const Fields &) const = default;
};

bool inRange(int index, int count)
{
    return index >= 0 && index < count;
}

// The sentence both lines make, and where line 1 breaks it.
std::optional<std::pair<QString, QString>> expectedLines(int operation, int polygon, int kind,
                                                         const QString &minText,
                                                         const QString &maxText)
{
    if (!inRange(operation, 2) || !inRange(polygon, 4) || !inRange(kind, 3))
        return std::nullopt;
    const QString count = QString(QChar(u'３' + polygon));
    QString sentence = QStringLiteral("　") + (kind == 0 ? QStringLiteral("連続した") : QStringLiteral("任意の"))
        + count + QStringLiteral("つの数を");
    if (!(operation == 0 && polygon == 0 && kind == 2))
        sentence += QStringLiteral("１回ずつ");
    sentence += QStringLiteral("使って、頂点の") + (operation == 0 ? QStringLiteral("和") : QStringLiteral("積"))
        + QStringLiteral("がそれぞれの辺の間の");
    const QString rest = QStringLiteral("指定された数になるように入れなさい。(")
        + (kind == 2 ? QStringLiteral("正の数は") : QStringLiteral("数は"));
    const int breakAfter[] = {0, 1, 5}; // after "辺の間の", "…の指", "…の指定された"
    QString line1 = sentence + rest.left(breakAfter[kind]);
    // A tab may stand before a number like a blank, and is printed as one.
    const auto printed = [](QString text) { return text.replace(QChar(u'\t'), QChar(u' ')); };
    QString line2 = rest.mid(breakAfter[kind]) + printed(minText) + QStringLiteral("～") + printed(maxText)
        + QStringLiteral("のどれか)");
    return std::make_pair(line1, line2);
}

bool isClearMessage(const char *what)
{
    const QString message = QString::fromUtf8(what);
    if (message.trimmed().isEmpty())
        return false;
    // The program speaks Japanese: at least one character beyond ASCII.
    for (const QChar c : message) {
        if (c.unicode() > 0x7f)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zanomi::fuzz::SettingsInput input = zanomi::fuzz::parseSettingsInput(data, size, 4);
    const int operation = input.selections[0];
    const int polygon = input.selections[1];
    const int kind = input.selections[2];
    const int placement = input.selections[3];

    Fields fields;
    fields.placement = placement;
    fields.minText = input.minText;
    fields.maxText = input.maxText;
    const Fields before = fields;

    const auto minValue = zanomi::tryToInt32(input.minText);
    const auto maxValue = zanomi::tryToInt32(input.maxText);

    try {
        // The window turns each item index into its choice first; a bad one goes no further.
        const auto numberKind = zanomi::choiceAt<zanomi::NumberKind>(kind);
        fields.placement = zanomi::itemIndexOf(
            zanomi::allowedPlacement(numberKind, zanomi::choiceAt<zanomi::Placement>(fields.placement)));
        if (fields.placement != (kind == 0 ? placement : 0))
            fail("the placement rule", QStringLiteral("kind %1, placement %2 -> %3").arg(kind).arg(placement).arg(fields.placement));
        const auto polygonKind = zanomi::choiceAt<zanomi::PolygonKind>(polygon);
        const int corners = zanomi::vertexCountOf(polygonKind);
        if (corners != polygon + 3)
            fail("corners of the polygon");
        const zanomi::SettledQuestion settled = zanomi::settleQuestion(
            zanomi::choiceAt<zanomi::Operation>(operation), polygonKind, numberKind, {fields.minText, fields.maxText});
        fields.minText = settled.range.minText;
        fields.maxText = settled.range.maxText;
        fields.line1 = settled.line1;
        fields.line2 = settled.line2;

        // Accepted: the range now holds.
        if (!minValue || !maxValue)
            fail("a range that is no pair of whole numbers was accepted", input.minText + u'|' + input.maxText);
        const auto newMin = zanomi::tryToInt32(fields.minText);
        const auto newMax = zanomi::tryToInt32(fields.maxText);
        if (!newMin || !newMax)
            fail("the repaired range is no pair of whole numbers", fields.minText + u'|' + fields.maxText);
        if (!(*newMin < *newMax) || std::int64_t(*newMax) < std::int64_t(*newMin) + corners + 4)
            fail("the repaired range is too narrow", fields.minText + u'|' + fields.maxText);
        // The minimum is one of the typed texts, the smaller; the maximum is never lowered.
        const bool exchanged = *minValue >= *maxValue;
        if (fields.minText != (exchanged ? input.maxText : input.minText))
            fail("the minimum changed other than by the exchange", fields.minText);
        const QString typedMax = exchanged ? input.minText : input.maxText;
        if (fields.maxText != typedMax && fields.maxText != QString::number(*newMax))
            fail("a raised maximum is not written in plain decimal", fields.maxText);
        if (*newMax < std::max(*minValue, *maxValue))
            fail("the maximum was lowered", fields.maxText);
        if (fields.maxText != typedMax && std::int64_t(*newMax) != std::int64_t(*newMin) + corners + 4)
            fail("the maximum was raised further than needed", fields.maxText);

        const auto expected = expectedLines(operation, polygon, kind, fields.minText, fields.maxText);
        if (!expected)
            fail("question lines for selections outside the groups");
        if (fields.line1 != expected->first || fields.line2 != expected->second)
            fail("the question lines differ from the table", fields.line1 + u'|' + fields.line2);
    } catch (const zanomi::ConversionError &error) {
        if (!isClearMessage(error.what()))
            fail("an unclear conversion message", QString::fromUtf8(error.what()));
        // The first text that is no whole number, the minimum first.
        const QString culprit = !minValue ? input.minText : input.maxText;
        if (minValue && maxValue)
            fail("two whole numbers were refused as no number", input.minText + u'|' + input.maxText);
        if (error.text() != culprit)
            fail("the conversion error names the wrong text", error.text());
        QString shown = culprit;
        shown.replace(QChar(u'\0'), QChar::ReplacementCharacter);
        if (QString::fromUtf8(error.what()) != QStringLiteral("'%1' は整数ではありません").arg(shown))
            fail("the conversion message does not quote the text whole", QString::fromUtf8(error.what()));
        if (fields.minText != before.minText || fields.maxText != before.maxText
            || fields.line1 != before.line1 || fields.line2 != before.line2)
            fail("a refused repair changed the fields");
    } catch (const zanomi::UserError &error) {
        if (!isClearMessage(error.what()))
            fail("an unclear message", QString::fromUtf8(error.what()));
        // Only a bad selection or a minimum with no room above it is refused this way.
        const bool badSelection = !inRange(operation, 2) || !inRange(polygon, 4) || !inRange(kind, 3)
            || !inRange(placement, 2);
        const bool noRoom = minValue && maxValue
            && std::int64_t(std::min(*minValue, *maxValue)) + polygon + 3 + 4
                > std::numeric_limits<std::int32_t>::max();
        if (!badSelection && !noRoom)
            fail("a sound setting was refused", QString::fromUtf8(error.what()));
        if (fields.minText != before.minText || fields.maxText != before.maxText
            || fields.line1 != before.line1 || fields.line2 != before.line2)
            fail("a refused repair changed the fields");
    } catch (const std::exception &error) {
        fail("an error of no kind the program reports", QString::fromUtf8(error.what()));
    }
    return 0;
}
