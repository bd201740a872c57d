// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/worksheetdocument.h"

#include <algorithm>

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

void recordWorksheet(PageDocument &document, const HeaderAnchors &anchors, HeaderContent content,
                     WorksheetNumber &number, const WorksheetSteps &steps)
{
    DocumentGuard guard(document);
    document.BeginDoc();
    PageSurface surface(document.canvas());

    content.questionNumber = number.shown();
    drawHeaderBlock(surface, anchors, content);
    steps.generate();
    for (int slot = 0; slot < int(kFigureSlots.size()); ++slot)
        steps.drawFigure(surface, slot, FigureForm::Question);

    document.NewPage();
    drawHeaderBlock(surface, anchors, content);
    // Printing raises the number once per page, so a worksheet printed in full ends one
    // above the number it shows.
    number.answerSheetStarted();
    for (int slot = 0; slot < int(kFigureSlots.size()); ++slot)
        steps.drawFigure(surface, slot, FigureForm::Answer);
}

} // namespace zanomi
