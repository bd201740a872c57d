// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The page surface with the installed fonts: font heights, circles and anchored texts, read
// back from the recorded page and, where the ink matters, from the replayed pixels.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include "render/pagedocument.h"
#include "pageinspection.h"
#include "render/pagesurface.h"

namespace zanomi {
namespace {

using testing::commandsOf;
using testing::inkBounds;
using testing::inkOf;
using testing::renderPage;

const QString kPageFace = QStringLiteral("ＭＳ ゴシック");
// A serif italic whose "j" reaches far left of its cell and whose "f" reaches far right of
// its advance.
const QString kItalicFace = QStringLiteral("DejaVu Serif");

class PageSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.BeginDoc();
        surface.setFontFace(kPageFace);
    }

    const RecordedPage &page() const { return document.pages().back(); }

    TextCommand lastText() const
    {
        const auto texts = commandsOf<TextCommand>(page());
        EXPECT_FALSE(texts.empty());
        return texts.empty() ? TextCommand{} : texts.back();
    }

    void useItalic(int height)
    {
        ASSERT_TRUE(QFontDatabase::styles(kItalicFace).contains(QStringLiteral("Italic")))
            << kItalicFace.toStdString() << " Italic is not installed (Debian: fonts-dejavu-extra)";
        surface.setFontFace(kItalicFace);
        surface.canvas().font.italic = true;
        surface.setFontHeight(height);
    }

    PageDocument document;
    PageSurface surface{document.canvas()};
};

TEST_F(PageSurfaceTest, PageFaceIsTheInstalledGothic)
{
    EXPECT_EQ(QFontInfo(resolveFont(document.canvas().font).font).family(), QStringLiteral("IPAGothic"));
}

TEST_F(PageSurfaceTest, PositiveFontHeightIsTheCellHeightOfHg)
{
    // The heights the worksheet uses, and ones a font sized in whole pixels cannot reach.
    for (const QString &face : {kPageFace, QStringLiteral("DejaVu Sans")}) {
        surface.setFontFace(face);
        for (const int height : {30, 37, 40, 60, 80, 7, 50, 121, 249}) {
            SCOPED_TRACE(face.toStdString() + " height " + std::to_string(height));
            surface.setFontHeight(height);
            EXPECT_EQ(surface.extentOf(QStringLiteral("Hg")).cellHeight, height);
            EXPECT_EQ(surface.extentOf(QStringLiteral("12")).cellHeight, height) << "H is always of Hg";
        }
    }
}

TEST_F(PageSurfaceTest, NegativeFontHeightIsTheCharacterHeight)
{
    // The Gothic's full-width characters advance by exactly one em, the character height;
    // its cell is taller by the internal leading.
    surface.setFontHeight(-80);
    EXPECT_EQ(surface.extentOf(QStringLiteral("あ")).width, 80);
    EXPECT_EQ(surface.extentOf(QStringLiteral("1")).width, 40);
    EXPECT_GT(surface.extentOf(QString()).cellHeight, 80);

    surface.setFontHeight(80);
    EXPECT_LT(surface.extentOf(QStringLiteral("あ")).width, 80);
}

TEST_F(PageSurfaceTest, CircleAtRoundsHalfDiameterAwayFromZero)
{
    const struct { int diameter; QRect bounds; } rows[] = {
        {160, QRect(420, 520, 160, 160)},
        {161, QRect(419, 519, 162, 162)},
        {2, QRect(499, 599, 2, 2)},
        {1, QRect(499, 599, 2, 2)},
        {0, QRect(500, 600, 0, 0)},
    };
    surface.setPenWidth(2);
    surface.setBrushColor(Qt::white);
    surface.setBrushClear(false);
    for (const auto &row : rows)
        surface.CircleAt(500, 600, row.diameter);

    const auto circles = commandsOf<EllipseCommand>(page());
    ASSERT_EQ(circles.size(), std::size(rows));
    for (std::size_t i = 0; i < circles.size(); ++i) {
        SCOPED_TRACE(rows[i].diameter);
        EXPECT_EQ(circles[i].bounds, rows[i].bounds);
        EXPECT_EQ(circles[i].pen.width, 2);
        EXPECT_FALSE(circles[i].brush.isClear);
        EXPECT_EQ(circles[i].brush.color, QColor(Qt::white));
    }
}

TEST_F(PageSurfaceTest, CircleIsReplayedInsideItsSquare)
{
    surface.setPenWidth(2);
    surface.CircleAt(300, 200, 161);
    const QRect ink = inkBounds(renderPage(page(), QSize(600, 400), 1.0));
    // Radius 81 plus half the pen on each side.
    EXPECT_NEAR(ink.left(), 300 - 82, 1);
    EXPECT_NEAR(ink.right(), 300 + 82, 1);
    EXPECT_NEAR(ink.top(), 200 - 82, 1);
    EXPECT_NEAR(ink.bottom(), 200 + 82, 1);
}

TEST_F(PageSurfaceTest, ReplayPutsTheCellTopWhereTheCommandSays)
{
    // The replayed ink of "H" must be where its outline lies with the cell's top-left at the
    // recorded point and the baseline one ascent lower.
    for (const QString &face : {kPageFace, QStringLiteral("DejaVu Serif")}) {
        SCOPED_TRACE(face.toStdString());
        document.BeginDoc();
        surface.setFontFace(face);
        surface.setFontHeight(300);
        surface.TextAtTopLeft(100, 80, QStringLiteral("H"));
        const TextCommand text = lastText();
        const QRectF expected = inkOf(text).boundingRect();
        const QRect ink = inkBounds(renderPage(page(), QSize(500, 500), 1.0));
        EXPECT_NEAR(ink.left(), expected.left(), 1.0);
        EXPECT_NEAR(ink.right() + 1, expected.right(), 1.0);
        EXPECT_NEAR(ink.top(), expected.top(), 1.0);
        EXPECT_NEAR(ink.bottom() + 1, expected.bottom(), 1.0);
        EXPECT_GT(ink.top(), text.topLeft.y());
        // The serif "H" stands on the baseline, one measured ascent below the cell's top.
        // (The Gothic's Latin letters stand a little above theirs.)
        if (face != kPageFace) {
            const int ascent = surface.canvas().measure(QStringLiteral("H")).ascent;
            EXPECT_NEAR(ink.bottom() + 1, text.topLeft.y() + ascent, 1.0);
        }
    }
}

TEST_F(PageSurfaceTest, ReplayDrawsTheTextAtItsFontHeight)
{
    // Scaled to half a pixel per unit, a 600-unit cell of "H" keeps its proportions.
    surface.setFontHeight(600);
    surface.TextAtTopLeft(0, 0, QStringLiteral("H"));
    const QRectF expected = inkOf(lastText()).boundingRect();
    const QRect ink = inkBounds(renderPage(page(), QSize(400, 400), 0.5));
    EXPECT_NEAR(ink.height(), expected.height() / 2, 1.0);
    EXPECT_NEAR(ink.width(), expected.width() / 2, 1.0);
}

struct InkEdgeCase
{
    const char *name;
    TextAnchor anchor;
    const char *text;
    bool inkEndsAtPoint; // false: the ink begins at the point
};

void PrintTo(const InkEdgeCase &row, std::ostream *out) { *out << row.name; }

class AnchoredOverhang : public PageSurfaceTest, public ::testing::WithParamInterface<InkEdgeCase> {};

TEST_P(AnchoredOverhang, InkStartsOrEndsExactlyAtThePoint)
{
    const InkEdgeCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(useItalic(300));
    const QString text = QString::fromUtf8(row.text);
    const TextExtent extent = surface.extentOf(text);
    if (row.inkEndsAtPoint)
        ASSERT_GT(extent.trailingOverhang, 20) << "the italic's last glyph must reach past its advance";
    else
        ASSERT_GT(extent.leadingOverhang, 20) << "the italic's first glyph must reach left of its cell";

    constexpr int kX = 400;
    surface.textAt(row.anchor, kX, 300, text);
    const TextCommand recorded = lastText();
    if (row.inkEndsAtPoint)
        EXPECT_EQ(recorded.topLeft.x(), kX - extent.trailingOverhang - extent.width);
    else
        EXPECT_EQ(recorded.topLeft.x(), kX + extent.leadingOverhang);

    const QRect ink = inkBounds(renderPage(page(), QSize(1200, 700), 1.0));
    if (row.inkEndsAtPoint)
        EXPECT_NEAR(ink.right() + 1, kX, 1.5);
    else
        EXPECT_NEAR(ink.left(), kX, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    ItalicGlyphs, AnchoredOverhang,
    ::testing::Values(InkEdgeCase{"TopLeft", TextAnchor::TopLeft, "jog", false},
                      InkEdgeCase{"MiddleLeft", TextAnchor::MiddleLeft, "jog", false},
                      InkEdgeCase{"BottomLeft", TextAnchor::BottomLeft, "jog", false},
                      InkEdgeCase{"TopRight", TextAnchor::TopRight, "elf", true},
                      InkEdgeCase{"MiddleRight", TextAnchor::MiddleRight, "elf", true},
                      InkEdgeCase{"BottomRight", TextAnchor::BottomRight, "elf", true}),
    [](const ::testing::TestParamInfo<InkEdgeCase> &info) { return std::string(info.param.name); });

TEST_F(PageSurfaceTest, CentredAnchorsMakeNoOverhangCorrection)
{
    ASSERT_NO_FATAL_FAILURE(useItalic(300));
    const QString text = QStringLiteral("jof");
    const TextExtent extent = surface.extentOf(text);
    ASSERT_GT(extent.leadingOverhang, 0);
    ASSERT_GT(extent.trailingOverhang, 0);
    surface.TextAtTopCenter(400, 300, text);
    EXPECT_EQ(lastText().topLeft, QPoint(400 - halfRoundedUp(extent.width), 300));
    surface.TextAtCenter(400, 300, text);
    EXPECT_EQ(lastText().topLeft,
              QPoint(400 - halfRoundedUp(extent.width), 300 - halfRoundedUp(extent.cellHeight)));
}

TEST_F(PageSurfaceTest, OverhangsComeFromTheFirstAndLastWholeCharacters)
{
    // Only the ends count: an overhanging glyph inside the text changes nothing.
    ASSERT_NO_FATAL_FAILURE(useItalic(300));
    EXPECT_EQ(surface.extentOf(QStringLiteral("ojo")).leadingOverhang,
              surface.extentOf(QStringLiteral("o")).leadingOverhang);
    EXPECT_EQ(surface.extentOf(QStringLiteral("jo")).leadingOverhang,
              surface.extentOf(QStringLiteral("j")).leadingOverhang);
    EXPECT_EQ(surface.extentOf(QStringLiteral("ofo")).trailingOverhang,
              surface.extentOf(QStringLiteral("o")).trailingOverhang);
    // A blank has no ink and so no overhang.
    EXPECT_EQ(surface.extentOf(QStringLiteral(" j ")).leadingOverhang, 0);
}

TEST_F(PageSurfaceTest, EmptyTextStandsAtThePointForEveryAnchor)
{
    surface.setFontHeight(60);
    constexpr int h = 60; // the cell height of a font 60 high
    const struct { TextAnchor anchor; int top; } rows[] = {
        {TextAnchor::TopLeft, 300},             {TextAnchor::MiddleLeft, 300 - h / 2},
        {TextAnchor::BottomLeft, 300 - h},      {TextAnchor::TopCenter, 300},
        {TextAnchor::Center, 300 - h / 2},      {TextAnchor::TopRight, 300},
        {TextAnchor::MiddleRight, 300 - h / 2}, {TextAnchor::BottomRight, 300 - h},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.anchor));
        surface.textAt(row.anchor, 250, 300, QString());
        EXPECT_EQ(lastText().topLeft, QPoint(250, row.top));
        EXPECT_TRUE(lastText().text.isEmpty());
    }
}

TEST_F(PageSurfaceTest, AnchoredTextLeavesTheBrushClearAndRecordsNoBackground)
{
    surface.setBrushColor(Qt::white);
    for (int anchor = 0; anchor <= int(TextAnchor::BottomRight); ++anchor) {
        SCOPED_TRACE(anchor);
        surface.setBrushClear(false);
        surface.textAt(TextAnchor(anchor), 500, 500, QStringLiteral("12"));
        EXPECT_TRUE(document.canvas().brush.isClear);
        EXPECT_TRUE(lastText().brush.isClear);
    }
}

TEST_F(PageSurfaceTest, TextCarriesTheFontItWasDrawnWith)
{
    surface.setFontHeight(60);
    surface.setFontColor(Qt::black);
    surface.TextAtCenter(500, 500, QStringLiteral("-3"));
    surface.setFontHeight(80);
    const TextCommand text = lastText();
    EXPECT_EQ(text.text, QStringLiteral("-3"));
    EXPECT_EQ(text.font.height, 60);
    EXPECT_EQ(text.font.face, kPageFace);
}

} // namespace
} // namespace zanomi
