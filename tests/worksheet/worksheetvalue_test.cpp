// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The worksheet as a value: made once from a random source, then laid out for any page's
// frame as often as asked, always the same pages for the same frame. A worksheet laid out
// again for another frame is exactly the one a fresh worksheet, made from the same seed,
// gives for that frame from the start.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "generator/randomsource.h"
#include "pageinspection.h"
#include "render/pagedocument.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheetfigures.h"

namespace zanomi {
namespace {

using testing::areaWithin;
using testing::kA4;
using testing::kLetter;

// Every command of the recorded pages and where each page stands on its paper, one line
// each, so that a difference names itself.
std::vector<std::string> describe(const std::vector<RecordedPage> &pages)
{
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PagePlacement &placement = pages[p].placement();
        lines.push_back(QStringLiteral("page %1 on %2x%3 area %4,%5 %6x%7 scale %8 offset %9,%10")
                            .arg(p)
                            .arg(placement.frame.paper.width())
                            .arg(placement.frame.paper.height())
                            .arg(placement.frame.printableArea.left())
                            .arg(placement.frame.printableArea.top())
                            .arg(placement.frame.printableArea.width())
                            .arg(placement.frame.printableArea.height())
                            .arg(placement.scale)
                            .arg(placement.offset.x())
                            .arg(placement.offset.y())
                            .toStdString());
        for (const DrawCommand &command : pages[p].commands()) {
            QString line;
            if (const auto *text = std::get_if<TextCommand>(&command))
                line = QStringLiteral("text %1,%2 %3 h%4 s%5 \"%6\"")
                           .arg(text->topLeft.x())
                           .arg(text->topLeft.y())
                           .arg(text->font.face)
                           .arg(text->font.height)
                           .arg(text->font.stretch)
                           .arg(text->text);
            else if (const auto *stroke = std::get_if<LineCommand>(&command))
                line = QStringLiteral("line %1,%2 %3,%4 w%5")
                           .arg(stroke->from.x())
                           .arg(stroke->from.y())
                           .arg(stroke->to.x())
                           .arg(stroke->to.y())
                           .arg(stroke->pen.width);
            else if (const auto *circle = std::get_if<EllipseCommand>(&command))
                line = QStringLiteral("circle %1,%2 %3x%4 w%5")
                           .arg(circle->bounds.left())
                           .arg(circle->bounds.top())
                           .arg(circle->bounds.width())
                           .arg(circle->bounds.height())
                           .arg(circle->pen.width);
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

std::vector<std::string> laidOut(const Worksheet &worksheet, const PageFrame &frame)
{
    PageDocument document;
    worksheet.layOut(document, frame);
    return describe(document.pages());
}

PageFrame frameWithin(QSize paper, double marginPoints)
{
    const QRect area = areaWithin(paper, marginPoints);
    return PageFrame{{area.left(), area.top(), area.width()}, area, paper};
}

struct ValueCase
{
    const char *name;
    PolygonKind polygonKind;
    Operation operation;
    NumberKind numberKind;
    Hint hint;
    bool unique;
    DateLine dateLine;
    const char *minText;
    const char *maxText;
    std::uint64_t seed;
    std::int32_t number;
    PageFrame frameA;
    PageFrame frameB;
};

class WorksheetValue : public ::testing::TestWithParam<ValueCase>
{
protected:
    static WorksheetPlan planOf(const ValueCase &c)
    {
        WorksheetPlan plan;
        plan.choices.polygonKind = c.polygonKind;
        plan.choices.operation = c.operation;
        plan.choices.numberKind = c.numberKind;
        plan.choices.placement = Placement::Shuffled;
        plan.choices.hint = c.hint;
        plan.choices.dateLine = c.dateLine;
        plan.range = {QString::fromLatin1(c.minText), QString::fromLatin1(c.maxText)};
        plan.unique = c.unique;
        return plan;
    }

    static Worksheet madeFrom(const ValueCase &c)
    {
        RandomSource random(c.seed);
        return Worksheet::make(planOf(c), c.number, random);
    }
};

TEST_P(WorksheetValue, LaysOutTheSamePagesForEveryFrameWhateverCameBefore)
{
    const ValueCase &c = GetParam();
    const Worksheet worksheet = madeFrom(c);
    const std::vector<std::string> forA = laidOut(worksheet, c.frameA);
    ASSERT_EQ(std::count_if(forA.begin(), forA.end(), [](const std::string &line) { return line.starts_with("page "); }),
              2);

    // Laid out again for another frame: what a fresh worksheet of the same seed gives there.
    const std::vector<std::string> againForB = laidOut(worksheet, c.frameB);
    EXPECT_EQ(againForB, laidOut(madeFrom(c), c.frameB)) << "laid out again for frame B";
    EXPECT_NE(againForB, forA) << "the two frames must lay the sheet out differently";

    // Laid out twice for the same frame, and from a copy: the same pages.
    EXPECT_EQ(laidOut(worksheet, c.frameA), forA) << "laid out a second time for frame A";
    const Worksheet copy = worksheet;
    EXPECT_EQ(laidOut(copy, c.frameA), forA) << "a copy laid out for frame A";
    EXPECT_EQ(laidOut(copy, c.frameB), againForB) << "a copy laid out for frame B";

    // Both pages show the worksheet's number, on every layout.
    const std::string number = "\"問題No." + std::to_string(c.number) + "\"";
    for (const std::vector<std::string> *pages : {&forA, &againForB})
        EXPECT_EQ(std::count_if(pages->begin(), pages->end(),
                                [&](const std::string &line) { return line.ends_with(number); }),
                  2);
}

// The hint each question figure shows is the one the worksheet drew as it was made, and the
// answer sheet marks exactly the puzzles that still have another answer with that hint.
TEST_P(WorksheetValue, KeepsTheHintsAndVerdictsItWasMadeWith)
{
    const ValueCase &c = GetParam();
    const Worksheet worksheet = madeFrom(c);
    int marked = 0;
    for (int slot = 0; slot < kPuzzleCount; ++slot) {
        const int hint = worksheet.figures().shownHint(slot);
        const Puzzle &puzzle = worksheet.puzzles()[std::size_t(slot)];
        EXPECT_EQ(hint != kNoHint, c.hint == Hint::OneVertex) << "slot " << slot;
        if (hint != kNoHint && c.unique && puzzle.fixingHints != 0)
            EXPECT_TRUE((puzzle.fixingHints >> hint) & 1u) << "a hint that fixes the answer, slot " << slot;
        EXPECT_EQ(worksheet.figures().hasOtherAnswer(slot), hasOtherAnswer(puzzle, hint)) << "slot " << slot;
        marked += hasOtherAnswer(puzzle, hint) ? 1 : 0;
    }
    EXPECT_EQ(worksheet.puzzlesWithOtherAnswers(), marked);
    PageDocument document;
    worksheet.layOut(document, c.frameB);
    int marks = 0;
    for (const TextCommand &text : testing::textsOf(document.pages().at(1)))
        marks += text.text == otherAnswerMarkText() ? 1 : 0;
    EXPECT_EQ(marks, marked);
}

const PageFrame kNarrow{{1016, 63, 201}, QRect(1016, 63, 201, 2843), kA4};

INSTANTIATE_TEST_SUITE_P(
    Cases, WorksheetValue,
    ::testing::Values(
        ValueCase{"hexagon_sums_hint_date_small_to_wide_margins", PolygonKind::Hexagon, Operation::Addition,
                  NumberKind::Consecutive, Hint::OneVertex, false, DateLine::Shown, "1", "12", 2024, 5,
                  frameWithin(kA4, 12), frameWithin(kA4, 72)},
        ValueCase{"square_products_unique_hint_to_letter", PolygonKind::Square, Operation::Multiplication,
                  NumberKind::Arbitrary, Hint::OneVertex, true, DateLine::None, "-9", "9", 7, 21,
                  frameWithin(kA4, 18), frameWithin(kLetter, 72)},
        ValueCase{"triangle_zero_sum_no_printer_to_marginless", PolygonKind::Triangle, Operation::Addition,
                  NumberKind::TotalZero, Hint::None, false, DateLine::Shown, "1", "20", 1, 1, marginFrame(),
                  frameWithin(kA4, 0)},
        ValueCase{"pentagon_sums_hint_to_a_narrow_area", PolygonKind::Pentagon, Operation::Addition,
                  NumberKind::Arbitrary, Hint::OneVertex, false, DateLine::Shown, "-20", "20", 99, 2147483647,
                  frameWithin(kLetter, 0), kNarrow},
        ValueCase{"hexagon_products_hint_letter_to_a4", PolygonKind::Hexagon, Operation::Multiplication,
                  NumberKind::Arbitrary, Hint::OneVertex, false, DateLine::None, "-12", "12", 3, -4,
                  frameWithin(kLetter, 36), frameWithin(kA4, 12)}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.name); });

// The hint of a question figure: one draw of the random source, among the vertices allowed
// (all of them where all or none are), every allowed vertex reachable.
TEST(ChooseHint, OneDrawAmongTheVerticesAllowed)
{
    const struct
    {
        int n;
        std::uint8_t allowed;
        std::set<int> reachable;
    } cases[] = {
        {3, 0x3f, {0, 1, 2}},       {4, 0x3f, {0, 1, 2, 3}}, {5, 0x3f, {0, 1, 2, 3, 4}},
        {6, 0x3f, {0, 1, 2, 3, 4, 5}}, {4, 0x00, {0, 1, 2, 3}}, {4, 0x0f, {0, 1, 2, 3}},
        {6, 0x12, {1, 4}},          {5, 0x08, {3}},          {3, 0x3c, {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("n " + std::to_string(c.n) + " allowed " + std::to_string(c.allowed));
        std::set<int> shown;
        for (std::uint64_t seed = 1; seed <= 60; ++seed) {
            RandomSource random(seed);
            RandomSource twin(seed);
            const int hint = chooseHint(c.allowed, c.n, random);
            EXPECT_TRUE(c.reachable.contains(hint)) << hint;
            (void)twin.draw(std::uint64_t(c.reachable.size()));
            EXPECT_EQ(random.draw(1u << 30), twin.draw(1u << 30)) << "exactly one draw per figure";
            shown.insert(hint);
        }
        EXPECT_EQ(shown, c.reachable);
    }
}

} // namespace
} // namespace zanomi
