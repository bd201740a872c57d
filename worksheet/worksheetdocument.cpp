// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "worksheet/worksheetdocument.h"

#include <algorithm>

#include "render/pagecanvas.h"
#include "render/pagedocument.h"
#include "render/pagesurface.h"

namespace zanomi {

namespace {

constexpr int kNumberHeight = 30;
constexpr int kBracketHeight = 80;
constexpr int kQuestionHeight = 60;
constexpr int kDateHeight = 40;

// Ends the document on every way out of the recording.
class DocumentGuard
{
public:
    explicit DocumentGuard(PageDocument &document) : m_document(document) {}
    ~DocumentGuard() { m_document.EndDoc(); }
    DocumentGuard(const DocumentGuard &) = delete;
    DocumentGuard &operator=(const DocumentGuard &) = delete;

private:
    PageDocument &m_document;
};

// Draws a question line at its place; a line that would run past the printable area's right
// edge is condensed, its height kept, just so much that it ends there.
void drawQuestionLine(PageSurface &surface, int x, int y, int rightEdge, const QString &line)
{
    const auto end = [&] {
        const TextExtent extent = surface.extentOf(line);
        return x + extent.leadingOverhang + extent.width + extent.trailingOverhang;
    };
    PageCanvas &canvas = surface.canvas();
    canvas.font.stretch = 100;
    const int natural = end() - x;
    if (natural > rightEdge - x && natural > 0) {
        int stretch = std::max(1, int(100LL * (rightEdge - x) / natural));
        canvas.font.stretch = stretch;
        while (stretch > 1 && end() > rightEdge)
            canvas.font.stretch = --stretch;
    }
    surface.TextAtTopLeft(x, y, line);
    canvas.font.stretch = 100;
}

} // namespace

QString worksheetNumberText(std::int32_t questionNumber)
{
    return QStringLiteral("問題No.") + QString::number(questionNumber);
}

QString nameBracketText()
{
    return QStringLiteral("（") + QString(11, QChar(0x3000)) + QStringLiteral("）");
}

QString dateLineText()
{
    return QStringLiteral("月　　日　（　　）　　分　　秒");
}

void drawHeaderBlock(PageSurface &surface, const HeaderAnchors &anchors, const HeaderContent &content)
{
    const int l = anchors.left;
    const int t = anchors.top;
    surface.setFontFace(worksheetFace());
    surface.setFontPlain();
    surface.setFontColor(Qt::black);
    surface.setBrushClear(true);

    surface.setFontHeight(kNumberHeight);
    surface.TextAtTopLeft(l + 50, t + 50, worksheetNumberText(content.questionNumber));

    // The bracket's right end stands 5 mm inside the printable area's right edge.
    surface.setFontHeight(kBracketHeight);
    surface.TextAtTopRight(l + anchors.width - 50, t + 70, nameBracketText());

    // Question lines are never wrapped; one too long for the printable area is condensed.
    surface.setFontHeight(kQuestionHeight);
    drawQuestionLine(surface, l + 50, t + 170, l + anchors.width, content.line1);
    drawQuestionLine(surface, l + 50, t + 240, l + anchors.width, content.line2);

    if (content.showDateLine) {
        surface.setFontHeight(kDateHeight);
        surface.TextAtMiddleLeft(l + 100, t + 340, dateLineText());
    }
}

namespace {

// How far a text reaches across from where it starts, its ink and its cells together.
int textReach(PageSurface &surface, const QString &text)
{
    const TextExtent extent = surface.extentOf(text);
    const QRect ink = surface.canvas().inkBounds(text);
    return std::max(extent.leadingOverhang + extent.width + extent.trailingOverhang, ink.right() + 1)
        - std::min(0, ink.left());
}

// The least stretch a question line of this natural reach may be condensed to where a sheet
// holds it: kLeastLineStretch of what the widest sheet gives it (a line too long for the whole
// A4 sheet is condensed on every printer).
int leastStretchFor(int naturalReach)
{
    const int onSheet = naturalReach > kSheetWidth - 50 ? int(100LL * (kSheetWidth - 50) / naturalReach) : 100;
    return onSheet * kLeastLineStretch / 100;
}

// How wide the printable area must be for the header: the number clear of the name bracket,
// each question line no more condensed than its least stretch, the date line whole.
int headerWidthFor(const HeaderContent &content)
{
    PageCanvas canvas;
    PageSurface surface(canvas);
    surface.setFontFace(worksheetFace());
    surface.setFontPlain();
    surface.setFontHeight(kNumberHeight);
    const int number = textReach(surface, worksheetNumberText(content.questionNumber));
    surface.setFontHeight(kBracketHeight);
    const int bracket = textReach(surface, nameBracketText());
    int width = 50 + number + 1 + bracket + 50;
    surface.setFontHeight(kQuestionHeight);
    for (const QString &line : {content.line1, content.line2}) {
        const int natural = textReach(surface, line);
        width = std::max(width, 50 + int((std::int64_t(natural) * (leastStretchFor(natural) + 1) + 99) / 100));
    }
    if (content.showDateLine) {
        surface.setFontHeight(kDateHeight);
        width = std::max(width, 100 + textReach(surface, dateLineText()));
    }
    return width;
}

// The printable area in sheet units; the whole paper there when the frame sets no limit.
QRect sheetFrameOf(PagePlacement placement)
{
    placement.frame.printableArea = placement.frame.usableArea();
    return placement.sheetArea();
}

} // namespace

bool layoutHolds(const std::vector<RecordedPage> &pages, int headerCommands)
{
    for (const RecordedPage &page : pages) {
        // Everything stands inside the printable area and clear of the paper's edge.
        const QRect area = page.placement().sheetInkArea();
        const std::vector<DrawnExtent> drawn = drawnExtents(page);
        const std::size_t header = std::min(std::size_t(std::max(headerCommands, 0)), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            if (!drawn[i].box.isEmpty() && !area.contains(drawn[i].box))
                return false;
            if (i >= header)
                continue;
            const QRect clearance = drawn[i].ink.adjusted(-kHeaderClearance, -kHeaderClearance, kHeaderClearance,
                                                          kHeaderClearance);
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                if (drawn[i].box.intersects(drawn[j].box)
                    || (j >= header && !drawn[i].ink.isEmpty() && clearance.intersects(drawn[j].ink)))
                    return false;
            }
            if (const auto *text = std::get_if<TextCommand>(&page.commands()[i]); text && text->font.stretch < 100) {
                PageCanvas canvas;
                canvas.font = text->font;
                canvas.font.stretch = 100;
                PageSurface surface(canvas);
                if (text->font.stretch < leastStretchFor(textReach(surface, text->text)))
                    return false;
            }
        }
    }
    return true;
}

void recordWorksheet(PageDocument &document, const PageFrame &frame, HeaderContent content,
                     WorksheetNumber &number, const WorksheetSteps &steps)
{
    DocumentGuard guard(document);
    content.questionNumber = number.shown();
    const PaperFrame paper{frame.paper, frame.printableArea};

    bool generated = false;
    int headerCommands = 0;
    const auto record = [&](const PagePlacement &placement, const HeaderAnchors &anchors) {
        document.BeginDoc();
        document.setPlacement(placement);
        PageSurface surface(document.canvas());

        drawHeaderBlock(surface, anchors, content);
        headerCommands = int(document.pages().back().commands().size());
        if (!generated) {
            generated = true;
            steps.generate();
        }
        for (int slot = 0; slot < int(kFigureSlots.size()); ++slot)
            steps.drawFigure(surface, slot, FigureForm::Question);

        document.NewPage();
        drawHeaderBlock(surface, anchors, content);
        // Printing raises the number once per page, so a worksheet printed in full ends one
        // above the number it shows.
        number.answerSheetStarted();
        for (int slot = 0; slot < int(kFigureSlots.size()); ++slot)
            steps.drawFigure(surface, slot, FigureForm::Answer);
    };

    // On A4 the sheet is first laid out as it is, from the printable area, and mostly it holds;
    // on other paper, first as the whole sheet drawn on it.
    PagePlacement placement;
    placement.frame = paper;
    HeaderAnchors anchors = frame.anchors;
    if (!paper.isSheet()) {
        placement = fitSheet(paper, SheetNeeds{});
        const QRect area = sheetFrameOf(placement);
        anchors = HeaderAnchors{area.left(), area.top(), area.width()};
    }
    record(placement, anchors);
    if (layoutHolds(document.pages(), headerCommands))
        return;

    // What that sheet needs of the printable area; then laid out and placed for the paper, a
    // little smaller each time it does not hold. The figures' values keep to the printable
    // area they are drawn for, so they never ask for more room than they had.
    SheetNeeds needs;
    needs.headerWidth = headerWidthFor(content);
    for (const RecordedPage &page : document.pages()) {
        const std::vector<DrawnExtent> drawn = drawnExtents(page);
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const QRect &box = drawn[i].box;
            const QRect &ink = drawn[i].ink;
            if (int(i) < headerCommands)
                needs.headerDepth = std::max({needs.headerDepth, box.top() + box.height() - anchors.top,
                                              ink.isEmpty() ? 0 : ink.top() + ink.height() + kHeaderClearance - anchors.top});
            else
                needs.body |= box;
        }
    }
    (void)fitSheetUntil(paper, needs, [&](const PagePlacement &tried) {
        const QRect area = sheetFrameOf(tried);
        record(tried, HeaderAnchors{area.left(), area.top(), area.width()});
        return layoutHolds(document.pages(), headerCommands);
    });
}

} // namespace zanomi
