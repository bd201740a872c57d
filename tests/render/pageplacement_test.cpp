// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sheet on the printer's paper: where the placement puts it for any printable area, and a
// placed page replayed and written to a PDF on its own paper.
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

namespace zanomi {
namespace {

using testing::areaWithin;
using testing::commandsOf;
using testing::kA4;
using testing::kLetter;

// The needs of the worksheet's triangles with the date line: the body from the top circles'
// ink down to the bottom circles', the header 365 units deep, the longest question line's room.
const SheetNeeds kWorksheetNeeds{QRect(QPoint(261, 419), QPoint(1839, 2731)), 365, 1700};

// What the placement must give whatever the frame: the sheet no larger than itself nor than the
// paper takes it whole, the body inside the printable area and 3 mm clear of the paper's edge,
// the header's room above it and as wide as it needs; drawn smaller or on other paper, the body
// centred across that area and between the header's room and the area's bottom.
void expectMeetsNeeds(const PagePlacement &placement, const SheetNeeds &needs)
{
    const PaperFrame &frame = placement.frame;
    EXPECT_LE(placement.scale, 1.0);
    if (!frame.isSheet()) {
        EXPECT_LE(placement.scale, double(frame.paper.width()) / kA4.width() + 1e-9);
        EXPECT_LE(placement.scale, double(frame.paper.height()) / kA4.height() + 1e-9);
    }
    const QRectF printable(frame.usableArea());
    const QRectF ink(frame.inkArea());
    EXPECT_TRUE(printable.contains(ink));
    const QRectF body = placement.sheetToPaper().mapRect(QRectF(needs.body));
    constexpr double kRounding = 1e-6;
    EXPECT_TRUE(ink.adjusted(-kRounding, -kRounding, kRounding, kRounding).contains(body))
        << body.left() << ',' << body.top() << ' ' << body.right() << ',' << body.bottom();
    const QRectF clear = QRectF(QPointF(0, 0), QSizeF(frame.paper)).adjusted(30, 30, -30, -30);
    if (printable.intersects(clear)) {
        EXPECT_TRUE(clear.adjusted(-kRounding, -kRounding, kRounding, kRounding).contains(body))
            << "3 mm off the paper's edge: " << body.left() << ',' << body.top() << ' ' << body.right() << ','
            << body.bottom();
    }
    EXPECT_LE(printable.top() + needs.headerDepth * placement.scale, body.top() + kRounding);
    EXPECT_GE(printable.width() + kRounding, needs.headerWidth * placement.scale);
    if (placement.scale < 1.0 || !frame.isSheet() || placement.offset.x() != 0)
        EXPECT_NEAR(body.left() - ink.left(), ink.right() - body.right(), 1e-6) << "centred across";
    if (placement.scale < 1.0 || !frame.isSheet()) {
        EXPECT_NEAR(body.top() - (ink.top() + needs.headerDepth * placement.scale), ink.bottom() - body.bottom(), 1e-6)
            << "centred down";
    }
}

TEST(FitSheet, KeepsASheetThatFitsAndScalesOrMovesOneThatDoesNot)
{
    const struct
    {
        const char *what;
        PaperFrame frame;
        double scale;    // NAN: not given exactly
        QPointF offset;  // checked where the scale is given
    } cases[] = {
        {"no printer", PaperFrame{}, 1.0, {0, 0}},
        {"A4 without margins", PaperFrame{kA4, areaWithin(kA4, 0)}, 1.0, {0, 0}},
        {"A4 with 4.2 mm margins", PaperFrame{kA4, areaWithin(kA4, 12)}, 1.0, {0, 0}},
        {"A4 a tenth of a millimetre short, as measured in dots", PaperFrame{QSize(2099, 2970), QRect(42, 42, 2015, 2886)},
         1.0, {0, 0}},
        // The header would come down to the figures: the sheet moves down just enough.
        {"A4 with 6.35 mm margins", PaperFrame{kA4, areaWithin(kA4, 18)}, 1.0, {0, 63 - (419 - 365)}},
        {"A4 with 12.7 mm margins", PaperFrame{kA4, areaWithin(kA4, 36)}, 1.0, {0, 127 - (419 - 365)}},
        // Neither the height nor the width hold it: smaller, just enough.
        {"A4 with 25.4 mm margins", PaperFrame{kA4, areaWithin(kA4, 72)}, 2462.0 / (2731 + 1 - 54), {NAN, NAN}},
        // On Letter the A4 sheet is drawn whole and centred; its margins ask for more.
        {"Letter without margins", PaperFrame{kLetter, areaWithin(kLetter, 0)}, 2794.0 / 2970, {NAN, NAN}},
        {"Letter with 1-inch margins", PaperFrame{kLetter, areaWithin(kLetter, 72)}, NAN, {NAN, NAN}},
        {"a printable area 2 cm wide", PaperFrame{kA4, QRect(1016, 63, 201, 2843)}, 201.0 / 1700, {NAN, NAN}},
        // Far off centre: the sheet smaller, centred where it may stand, 3 mm off the edge.
        {"A4 with a 40 mm top margin only", PaperFrame{kA4, QRect(0, 400, 2100, 2570)}, NAN, {NAN, NAN}},
        {"A4 left 30, top 5, right 5, bottom 20 mm", PaperFrame{kA4, QRect(300, 50, 1750, 2720)}, NAN, {NAN, NAN}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PagePlacement placement = fitSheet(c.frame, kWorksheetNeeds);
        expectMeetsNeeds(placement, kWorksheetNeeds);
        if (!std::isnan(c.scale))
            EXPECT_NEAR(placement.scale, c.scale, 1e-9);
        if (!std::isnan(c.offset.x())) {
            EXPECT_NEAR(placement.offset.x(), c.offset.x(), 1e-9);
            EXPECT_NEAR(placement.offset.y(), c.offset.y(), 1e-9);
        }
    }
}

// Any paper and any printable area on it, drawn at random: the needs are always met, and an
// A4 sheet is left as it is wherever it already meets them.
TEST(FitSheet, MeetsTheNeedsOnAnyPaper)
{
    std::mt19937 random(19);
    std::uniform_int_distribution<int> paperSide(800, 4000);
    for (int round = 0; round < 500; ++round) {
        PaperFrame frame;
        frame.paper = round % 3 == 0 ? kA4 : QSize(paperSide(random), paperSide(random));
        std::uniform_int_distribution<int> left(0, frame.paper.width() / 2 - 1);
        std::uniform_int_distribution<int> top(0, frame.paper.height() / 2 - 1);
        const int x = left(random);
        const int y = top(random);
        std::uniform_int_distribution<int> width(1, frame.paper.width() - 2 * x);
        std::uniform_int_distribution<int> height(1, frame.paper.height() - 2 * y);
        frame.printableArea = QRect(x, y, width(random), height(random));
        SCOPED_TRACE(::testing::Message() << "round " << round << ": paper " << frame.paper.width() << 'x'
                                          << frame.paper.height() << ", area " << x << ',' << y << ' '
                                          << frame.printableArea.width() << 'x' << frame.printableArea.height());
        const PagePlacement placement = fitSheet(frame, kWorksheetNeeds);
        expectMeetsNeeds(placement, kWorksheetNeeds);
        const QRect area = frame.printableArea;
        const bool holdsAsItIs = frame.isSheet() && area.contains(kWorksheetNeeds.body)
            && area.top() + kWorksheetNeeds.headerDepth <= kWorksheetNeeds.body.top()
            && area.width() >= kWorksheetNeeds.headerWidth;
        if (holdsAsItIs)
            EXPECT_TRUE(placement.isUnscaled());
        // The printable area in sheet units lies inside the area on paper.
        const QRectF back = placement.sheetToPaper().mapRect(QRectF(placement.sheetArea()));
        EXPECT_TRUE(QRectF(area).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(back));
    }
}

// A sheet laid out at the size fitted to its needs can still come out a unit short of its room
// (positions are whole units, the fit is not): it is laid out again a little smaller each time,
// until it holds, and no more than kFitTries times when it never does.
TEST(FitSheetUntil, TriesALittleSmallerUntilTheSheetHolds)
{
    for (const PaperFrame &frame : {PaperFrame{kA4, areaWithin(kA4, 36)}, PaperFrame{kLetter, areaWithin(kLetter, 72)}}) {
        const PagePlacement fitted = fitSheet(frame, kWorksheetNeeds);
        std::vector<double> tried;
        const PagePlacement placement = fitSheetUntil(frame, kWorksheetNeeds, [&](const PagePlacement &p) {
            tried.push_back(p.scale);
            return p.scale <= fitted.scale * 0.93;
        });
        ASSERT_GE(tried.size(), 2u);
        EXPECT_EQ(tried.front(), fitted.scale) << "the first try is the fitted placement";
        for (std::size_t i = 1; i < tried.size(); ++i) {
            EXPECT_LT(tried[i], tried[i - 1]) << "try " << i << " is no smaller";
            EXPECT_GT(tried[i], tried[i - 1] * 0.95) << "try " << i << " is more than a little smaller";
        }
        EXPECT_EQ(placement.scale, tried.back());
        EXPECT_LE(placement.scale, fitted.scale * 0.93);
        EXPECT_EQ(placement, fitSheet(frame, kWorksheetNeeds, placement.scale)) << "placed as fitSheet places";

        int tries = 0;
        const PagePlacement never = fitSheetUntil(frame, kWorksheetNeeds, [&](const PagePlacement &) {
            ++tries;
            return false;
        });
        EXPECT_EQ(tries, kFitTries);
        EXPECT_LT(never.scale, fitted.scale);
    }
}

// ---- A placed page on its paper -----------------------------------------------------------

RecordedPage placedSquare(const PagePlacement &placement)
{
    PageDocument document;
    document.BeginDoc();
    document.setPlacement(placement);
    PageCanvas &canvas = document.canvas();
    canvas.pen.width = 40;
    canvas.moveTo(100, 100);
    canvas.lineTo(2000, 100);
    canvas.lineTo(2000, 2870);
    canvas.lineTo(100, 2870);
    canvas.lineTo(100, 100);
    canvas.font = CanvasFont{worksheetFace(), 60};
    canvas.textOut(300, 300, QStringLiteral("問題No.1"));
    document.EndDoc();
    return document.pages().front();
}

TEST(PlacedPage, ReplaysWhereItsPlacementPutsItClippedToThePrintableArea)
{
    PagePlacement placement;
    placement.frame = PaperFrame{kLetter, areaWithin(kLetter, 72)};
    placement.scale = 0.5;
    placement.offset = QPointF(400, 300);
    const RecordedPage page = placedSquare(placement);
    EXPECT_EQ(page.printableArea(), QRect(-292, -92, 3302, 4572)) << "the area in sheet units";

    const QImage image = testing::renderPage(page, QSize(2159 / 4, 2794 / 4), 0.25);
    const QRect ink = testing::inkBounds(image);
    // The frame's corners at 400 + 0.5·(100 ± 20) on paper, a quarter of that in pixels.
    EXPECT_NEAR(ink.left(), (400 + 0.5 * 80) / 4, 1.5);
    EXPECT_NEAR(ink.top(), (300 + 0.5 * 80) / 4, 1.5);
    EXPECT_NEAR(ink.right(), (400 + 0.5 * 2020) / 4, 1.5);
    EXPECT_NEAR(ink.bottom(), (300 + 0.5 * 2890) / 4, 1.5);

    // A printable area that cuts into the sheet cuts its ink there.
    placement.frame.printableArea = QRect(600, 600, 1000, 1000);
    const QRect cut = testing::inkBounds(testing::renderPage(placedSquare(placement), QSize(540, 700), 0.25));
    EXPECT_GE(cut.left(), 600 / 4 - 1);
    EXPECT_LE(cut.right(), 1600 / 4 + 1);
}

TEST(PlacedPage, GoesIntoThePdfOnItsOwnPaper)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("papers.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    PagePlacement onLetter;
    onLetter.frame = PaperFrame{kLetter, areaWithin(kLetter, 72)};
    onLetter.scale = 0.8;
    onLetter.offset = QPointF(240, 200);
    {
        PdfPageWriter writer(file, QStringLiteral("papers"));
        ASSERT_TRUE(writer.begin());
        writer.addPage(placedSquare(onLetter));
        writer.addPage(placedSquare(PagePlacement{}));
        writer.addPage(placedSquare(onLetter));
        ASSERT_TRUE(writer.finish());
    }
    file.close();
    ASSERT_EQ(pdfPageCount(path), 3);
    for (int page : {0, 2}) {
        EXPECT_NEAR(pdfPageSize(path, page).width(), 612, 0.5);
        EXPECT_NEAR(pdfPageSize(path, page).height(), 792, 0.5);
    }
    EXPECT_NEAR(pdfPageSize(path, 1).width(), 595.3, 0.5);
    EXPECT_NEAR(pdfPageSize(path, 1).height(), 841.9, 0.5);
    // The text stands where the placement puts it: 240 + 0.8·300 units from the left.
    const auto words = readPdfTexts(path);
    ASSERT_EQ(words.size(), 3u);
    ASSERT_FALSE(words[0].empty());
    EXPECT_NEAR(words[0].front().box.left(), (240 + 0.8 * 300) * 72 / 254, 1.0);
    EXPECT_NEAR(words[1].front().box.left(), 300 * 72 / 254.0, 1.0);
}

} // namespace
} // namespace zanomi
