// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The worksheet laid out and placed for printers that hold its layout and for those that do
// not.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <random>

#include "generator/generator.h"
#include "generator/randomsource.h"
#include "pageinspection.h"
#include "pdfreadback.h"
#include "render/pagedocument.h"
#include "render/pageplacement.h"
#include "render/pagesurface.h"
#include "render/pdfpagewriter.h"
#include "worksheet/worksheetdocument.h"
#include "worksheet/worksheet.h"

namespace zanomi {
namespace {

using testing::areaWithin;
using testing::commandsOf;
using testing::kA4;
using testing::kLetter;

// ---- The worksheet placed on the paper ---------------------------------------------------

// A worksheet of real figures: hexagons with a hint, made once, so that the hint of each
// question figure was drawn from the random source as the worksheet was made.
class PlacedWorksheet : public ::testing::Test
{
protected:
    static Worksheet made()
    {
        WorksheetPlan plan;
        plan.choices.polygonKind = PolygonKind::Hexagon;
        plan.choices.numberKind = NumberKind::Consecutive;
        plan.choices.placement = Placement::InOrder;
        plan.choices.hint = Hint::OneVertex;
        plan.choices.dateLine = DateLine::Shown;
        plan.range = {QStringLiteral("1"), QStringLiteral("12")};
        plan.line1 = QStringLiteral("　○に数を入れて、辺の数が両はしの数の和になるようにしなさい。");
        plan.line2 = QStringLiteral("(数は1～12のどれか)");
        RandomSource random(2024);
        return Worksheet::make(plan, 5, random);
    }

    // Lays the worksheet out for a frame.
    void record(const PageFrame &frame) { worksheet.layOut(document, frame); }

    static PageFrame frameFor(QSize paper, double marginPoints)
    {
        const QRect area = areaWithin(paper, marginPoints);
        return PageFrame{{area.left(), area.top(), area.width()}, area, paper};
    }

    int headerCommands() const
    {
        const auto &commands = document.pages().front().commands();
        return int(std::find_if(commands.begin(), commands.end(),
                                [](const DrawCommand &c) { return !std::holds_alternative<TextCommand>(c); })
                   - commands.begin());
    }

    const Worksheet worksheet = made();
    PageDocument document;
};

TEST_F(PlacedWorksheet, HoldsOnEveryPaperWithTheSameFigures)
{
    record(frameFor(kA4, 12));
    const std::vector<RecordedPage> reference = document.pages();
    const struct
    {
        const char *what;
        PageFrame frame;
        bool unscaled;
    } cases[] = {
        {"A4, no margins", frameFor(kA4, 0), true},
        {"A4, 4.2 mm", frameFor(kA4, 12), true},
        {"A4, 6.35 mm", frameFor(kA4, 18), false},
        {"A4, 12.7 mm", frameFor(kA4, 36), false},
        {"A4, 25.4 mm", frameFor(kA4, 72), false},
        {"Letter, 1 inch", frameFor(kLetter, 72), false},
        {"Letter, no margins", frameFor(kLetter, 0), false},
        {"a printable area 2 cm wide", PageFrame{{1016, 63, 201}, QRect(1016, 63, 201, 2843), kA4}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        record(c.frame);
        ASSERT_EQ(document.pageCount(), 2);
        EXPECT_EQ(document.placement().isUnscaled(), c.unscaled);
        EXPECT_EQ(document.placement().frame.paper, c.frame.paper);
        EXPECT_TRUE(layoutHolds(document.pages(), headerCommands()));
        for (std::size_t page = 0; page < 2; ++page) {
            // The same figures, hints included, whatever the paper: only the header moves.
            const auto texts = commandsOf<TextCommand>(document.pages()[page]);
            const auto before = commandsOf<TextCommand>(reference[page]);
            ASSERT_EQ(texts.size(), before.size());
            for (std::size_t i = std::size_t(headerCommands()); i < texts.size(); ++i) {
                EXPECT_EQ(texts[i].text, before[i].text);
                EXPECT_EQ(texts[i].topLeft, before[i].topLeft);
            }
        }
    }
}

// Where the printable area holds the layout, the page is the one drawn from the printable area
// as it always was: the header at the anchors, nothing placed.
TEST_F(PlacedWorksheet, APrinterThatHoldsTheLayoutGetsItAsItIs)
{
    const PageFrame frame = frameFor(kA4, 12);
    record(frame);
    EXPECT_TRUE(document.placement().isUnscaled());
    EXPECT_EQ(document.printableArea(), frame.printableArea);
    const auto texts = commandsOf<TextCommand>(document.pages().front());
    ASSERT_GE(texts.size(), 5u);
    PageCanvas canvas;
    PageSurface surface(canvas);
    surface.setFontFace(worksheetFace());
    surface.setFontHeight(30);
    EXPECT_EQ(texts[0].topLeft, placeText({frame.anchors.left + 50, frame.anchors.top + 50}, TextAnchor::TopLeft,
                                         surface.extentOf(texts[0].text)));
}

// A layout that does not hold is told apart: a header over a figure, a text leaving the area,
// a question line squeezed too far.
TEST(LayoutHolds, FindsWhatDoesNotFit)
{
    const auto page = [](const std::function<void(PageSurface &)> &draw, QRect area = QRect(42, 42, 2016, 2886)) {
        PageDocument document;
        document.setPrintableArea(area);
        document.BeginDoc();
        PageSurface surface(document.canvas());
        surface.setFontFace(worksheetFace());
        surface.setFontHeight(40);
        draw(surface);
        document.EndDoc();
        return document.pages();
    };
    const auto circle = [](PageSurface &surface) {
        surface.setPenWidth(2);
        surface.CircleAt(600, 500, 160);
    };
    EXPECT_TRUE(layoutHolds(page([&](PageSurface &s) {
                                s.TextAtTopLeft(100, 300, QStringLiteral("月"));
                                circle(s);
                            }),
                            1));
    EXPECT_FALSE(layoutHolds(page([&](PageSurface &s) {
                                 s.TextAtTopLeft(560, 400, QStringLiteral("分"));
                                 circle(s);
                             }),
                             1))
        << "a header text over a circle";
    // Half a millimetre between the ink of a text and a circle's, their boxes apart.
    PageCanvas measuring;
    measuring.font = CanvasFont{worksheetFace(), 40};
    const QRect ink = measuring.inkBounds(QStringLiteral("分"));
    const int nearTop = 419 - 5 - (ink.top() + ink.height());
    ASSERT_LT(nearTop + std::max(measuring.measure(QStringLiteral("分")).cellHeight, ink.top() + ink.height()), 419);
    EXPECT_FALSE(layoutHolds(page([&](PageSurface &s) {
                                 s.TextAtTopLeft(570, nearTop, QStringLiteral("分"));
                                 circle(s);
                             }),
                             1))
        << "a header text's ink within a millimetre of a circle's";
    EXPECT_FALSE(layoutHolds(page([&](PageSurface &s) {
                                 s.TextAtTopLeft(20, 300, QStringLiteral("月"));
                                 circle(s);
                             }),
                             1))
        << "a text outside the printable area";
    EXPECT_FALSE(layoutHolds(page([&](PageSurface &s) {
                                 s.canvas().font.stretch = kLeastLineStretch - 1;
                                 s.TextAtTopLeft(100, 300, QStringLiteral("月"));
                                 s.canvas().font.stretch = 100;
                                 circle(s);
                             }),
                             1))
        << "a header line squeezed below the least stretch";
    EXPECT_TRUE(layoutHolds(page([&](PageSurface &s) {
                                s.TextAtTopLeft(100, 300, QStringLiteral("月"));
                                circle(s);
                                s.TextAtTopLeft(590, 380, QStringLiteral("7"));
                            }),
                            1))
        << "the figures' own texts are the figures' business";
}

} // namespace
} // namespace zanomi
