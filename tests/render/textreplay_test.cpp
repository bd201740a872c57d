// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The replay draws each text from glyphs laid out once for its font, and sets the painter's
// pen, brush and transform only where the page changes them. Whatever a text holds, in any
// font and under any transform of the painter (the preview's zoom, a printer's scaling, a PDF's
// resolution), it must come out exactly as Qt's own text drawing puts it, which lays the text
// out afresh every time: the same pixels on the screen, the same words in the same boxes in a
// PDF. And a page replayed whole must draw what its commands draw one at a time.
#include <gtest/gtest.h>

#include <vector>

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtMath>

#include "pageinspection.h"
#include "pdfreadback.h"
#include "render/pagecanvas.h"
#include "render/pagedocument.h"
#include "render/pagesurface.h"

namespace zanomi {
namespace {

using testing::commandsOf;

const QString kPageFace = QStringLiteral("ＭＳ ゴシック");

CanvasFont fontOf(const QString &face, int height)
{
    CanvasFont font;
    font.face = face;
    font.height = height;
    return font;
}

// A text drawn as the replay drew it before it kept glyphs: QPainter::drawText in the
// resolved font, the first cell's top-left at the command's point, one ascent above the
// baseline, scaled to page units.
void drawWithQtText(QPainter &painter, const TextCommand &text)
{
    const ResolvedFont resolved = resolveFont(text.font);
    painter.save();
    painter.translate(text.topLeft);
    painter.scale(resolved.scale * text.font.stretch / 100.0, resolved.scale);
    painter.setFont(resolved.font);
    painter.setPen(text.font.color);
    painter.drawText(QPointF(0, QFontMetricsF(resolved.font).ascent()), text.text);
    painter.restore();
}

// Texts of every kind a page can hold, in the page's fonts and in fonts that test the edges
// (condensed, italic overhangs, underlined in colour).
std::vector<RecordedPage> pagesOfTexts()
{
    const QString kinds[] = {
        QStringLiteral("問題No.-2147483648"),
        QStringLiteral("（　　　　　　　　　　　）"),
        QStringLiteral("月　　日　（　　）　　分　　秒"),
        QStringLiteral("　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の"),
        QStringLiteral("ＡＢＣ（あいう）漢字 x²－y＝１ 別解あり"),
        QStringLiteral("-1234567890"),
        QStringLiteral("jog elf"),
        // Characters the Gothic lacks come from a fallback face; a right-to-left word; a
        // combining accent; a soft hyphen, a zero-width space and a character outside the
        // basic plane.
        QStringLiteral("שלום abc ☃"),
        QStringLiteral("e\u0301te\u00ADst a\u200Bb 𠮷"),
        // Line breaks and tabs are left to Qt's own drawing.
        QStringLiteral("a\tb\nc"),
        QString(),
    };
    CanvasFont condensed = fontOf(kPageFace, 60);
    condensed.stretch = 55;
    CanvasFont italic = fontOf(QStringLiteral("DejaVu Serif"), 90);
    italic.italic = true;
    CanvasFont underlined = fontOf(QStringLiteral("DejaVu Sans"), 50);
    underlined.underline = true;
    underlined.color = Qt::red;
    const CanvasFont fonts[] = {fontOf(kPageFace, 30), fontOf(kPageFace, 80), fontOf(kPageFace, -80),
                                condensed, italic, underlined};

    // Three fonts to a page, every kind of text in every font, one below the other; then a page
    // of more distinct numbers than a font keeps, so the first ones are laid out again on the
    // way.
    std::vector<RecordedPage> pages(3);
    int y = 0;
    for (std::size_t f = 0; f < std::size(fonts); ++f) {
        if (f % 3 == 0)
            y = 20;
        for (const QString &text : kinds) {
            pages[f / 3].append(TextCommand{QPoint(30 + y % 7, y), text, fonts[f], CanvasBrush{}});
            y += std::abs(fonts[f].height) + 4;
        }
    }
    for (int value = -150; value < 150; ++value)
        pages[2].append(TextCommand{QPoint(100 + (value + 150) % 4 * 300, 20 + (value + 150) / 4 * 30),
                                    QString::number(value * 7), fontOf(kPageFace, 30), CanvasBrush{}});
    return pages;
}

// The same page with Qt's own text drawing.
void drawAllWithQtText(QPainter &painter, const RecordedPage &page)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TextCommand &text : commandsOf<TextCommand>(page))
        drawWithQtText(painter, text);
}

struct Transform
{
    const char *name;
    QTransform transform;
    QSize pixels;
};

void PrintTo(const Transform &row, std::ostream *out) { *out << row.name; }

class TextReplay : public ::testing::TestWithParam<Transform> {};

TEST_P(TextReplay, DrawsThePixelsOfQtsOwnTextDrawing)
{
    const Transform &row = GetParam();
    const auto render = [&](const auto &draw) {
        QImage image(row.pixels, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setTransform(row.transform);
        draw(painter);
        return image;
    };
    // The texts that come out otherwise, each drawn alone, to name them.
    const auto differing = [&](const RecordedPage &page) {
        std::string names;
        for (const TextCommand &text : commandsOf<TextCommand>(page)) {
            RecordedPage single;
            single.append(text);
            if (render([&](QPainter &painter) { single.replay(painter); })
                != render([&](QPainter &painter) { drawAllWithQtText(painter, single); }))
                names += " \"" + text.text.toStdString() + "\" (" + text.font.face.toStdString() + " "
                    + std::to_string(text.font.height) + ")";
        }
        return names;
    };
    const std::vector<RecordedPage> pages = pagesOfTexts();
    // Twice: the second replay draws every text from what the first laid out.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("round " + std::to_string(round) + ", page " + std::to_string(p));
            const QImage replayed = render([&](QPainter &painter) { pages[p].replay(painter); });
            const QImage expected = render([&](QPainter &painter) { drawAllWithQtText(painter, pages[p]); });
            ASSERT_NE(expected, render([](QPainter &) {}));
            if (replayed != expected)
                ADD_FAILURE() << "these texts differ from Qt's text drawing:" << differing(pages[p]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Painters, TextReplay,
    ::testing::Values(Transform{"Unscaled", QTransform(), QSize(2100, 2400)},
                      Transform{"PreviewZoom", QTransform::fromScale(0.37, 0.37), QSize(780, 890)},
                      Transform{"PrinterScaledAndMoved",
                                QTransform::fromScale(0.93, 0.93) * QTransform::fromTranslate(11.5, 7.25),
                                QSize(1960, 2250)},
                      Transform{"Stretched", QTransform::fromScale(0.8, 0.45), QSize(1680, 1080)},
                      Transform{"Turned", QTransform().translate(1200, 0).rotate(90).scale(0.5, 0.5),
                                QSize(1200, 1050)}),
    [](const ::testing::TestParamInfo<Transform> &info) { return std::string(info.param.name); });

// Fonts that differ in their slant alone are resolved, measured and laid out apart: an italic
// text is never drawn from the glyphs its upright face laid out just before, nor the other way
// round.
TEST(TextReplayFonts, UprightAndItalicOfOneFaceAreLaidOutApart)
{
    const QString text = QStringLiteral("jog elf 問題No.12");
    for (const QString &face : {kPageFace, QStringLiteral("DejaVu Serif")}) {
        SCOPED_TRACE(face.toStdString());
        const CanvasFont upright = fontOf(face, 90);
        CanvasFont italic = upright;
        italic.italic = true;
        const auto replayed = [&](const CanvasFont &font) {
            RecordedPage page;
            page.append(TextCommand{QPoint(30, 20), text, font, CanvasBrush{}});
            QImage image(QSize(1000, 140), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            page.replay(painter);
            return image;
        };
        const QImage first = replayed(upright);
        const QImage slanted = replayed(italic);
        EXPECT_FALSE(slanted == first) << "the italic text was drawn with the upright one's glyphs";
        EXPECT_TRUE(replayed(upright) == first) << "the upright text was drawn with the italic one's glyphs";
        EXPECT_TRUE(replayed(italic) == slanted);
        EXPECT_FALSE(resolveFont(upright).font.italic());
        EXPECT_TRUE(resolveFont(italic).font.italic());
    }
}

// What a PDF's reader finds: the same words in the same boxes, so the text can still be
// searched and copied.
TEST(TextReplayPdf, GivesTheWordsAndBoxesOfQtsOwnTextDrawing)
{
    const std::vector<RecordedPage> pages = pagesOfTexts();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const QString &name, const auto &draw) {
        const QString path = folder.filePath(name);
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        painter.scale(600 / 254.0, 600 / 254.0);
        // Every page twice: the second time from what the first laid out.
        for (int round = 0; round < 2; ++round) {
            for (const RecordedPage &page : pages) {
                if (round > 0 || &page != &pages.front())
                    writer.newPage();
                draw(painter, page);
            }
        }
        painter.end();
        return readPdfTexts(path);
    };
    const auto replayed = write(QStringLiteral("replayed.pdf"),
                                [](QPainter &painter, const RecordedPage &page) { page.replay(painter); });
    const auto expected = write(QStringLiteral("qt.pdf"), drawAllWithQtText);
    ASSERT_EQ(expected.size(), 2 * pages.size());
    ASSERT_EQ(replayed.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p) {
        ASSERT_EQ(replayed[p].size(), expected[p].size()) << "page " << p;
        ASSERT_GT(expected[p].size(), 60u);
        for (std::size_t w = 0; w < expected[p].size(); ++w) {
            EXPECT_EQ(replayed[p][w].text, expected[p][w].text) << "page " << p << " word " << w;
            EXPECT_EQ(replayed[p][w].box, expected[p][w].box) << expected[p][w].text.toStdString();
        }
    }
    // The Japanese lines and the numbers are there to be found.
    const auto pageText = [&](std::size_t p) {
        QString all;
        for (const PdfText &word : replayed[p])
            all += word.text + u' ';
        return all;
    };
    EXPECT_TRUE(pageText(0).contains(QStringLiteral("頂点の和がそれぞれの辺の間の")));
    EXPECT_TRUE(pageText(0).contains(QStringLiteral("問題No.-2147483648")));
    EXPECT_TRUE(pageText(2).contains(QStringLiteral("-1050")));
}

// The replay keeps the pen, brush and transform it set and sets them again only where a
// command needs others: lines and circles of several pens and fills between texts of several
// colours and sizes, a text with a background box among them.
TEST(PageReplay, DrawsWhatItsCommandsDrawOneAtATime)
{
    PageDocument document;
    document.BeginDoc();
    PageSurface surface(document.canvas());
    surface.setFontFace(kPageFace);
    for (int round = 0; round < 3; ++round) {
        const int x = 100 + 600 * round;
        surface.setPenWidth(1 + 3 * round);
        surface.moveTo(x, 100);
        surface.lineTo(x + 400, 500);
        surface.setFontHeight(60 + 20 * round);
        surface.TextAtCenter(x + 200, 300, QString::number(-17 * round));
        surface.setBrushColor(round == 1 ? Qt::yellow : Qt::white);
        surface.setBrushClear(false);
        surface.CircleAt(x + 200, 300, 160);
        surface.setFontColor(round == 2 ? Qt::blue : Qt::black);
        surface.TextAtCenter(x + 200, 300, QStringLiteral("%1").arg(round + 1));
        surface.lineTo(x, 500);
        surface.CircleAt(x + 50, 550, 61);
        surface.setBrushClear(true);
        surface.CircleAt(x + 350, 550, 81);
        document.canvas().brush = CanvasBrush{Qt::green, false};
        document.canvas().textOut(x, 620, QStringLiteral("別解あり"));
        document.canvas().brush.isClear = true;
        surface.setPenWidth(2);
        surface.lineTo(x + 400, 100);
    }
    document.EndDoc();
    const RecordedPage &page = document.pages().front();
    ASSERT_EQ(page.commands().size(), 27u);

    for (const qreal zoom : {1.0, 0.45}) {
        SCOPED_TRACE(zoom);
        const QSize pixels(qCeil(1900 * zoom), qCeil(800 * zoom));
        const QImage whole = testing::renderPage(page, pixels, zoom);
        QImage oneByOne(pixels, QImage::Format_RGB32);
        oneByOne.fill(Qt::white);
        QPainter painter(&oneByOne);
        painter.scale(zoom, zoom);
        for (const DrawCommand &command : page.commands()) {
            RecordedPage single(page.placement());
            single.append(command);
            single.replay(painter);
        }
        painter.end();
        EXPECT_TRUE(whole == oneByOne) << "a command was drawn with another's pen, brush or place";
    }
}

} // namespace
} // namespace zanomi
