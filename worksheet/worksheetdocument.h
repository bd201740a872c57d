// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The two-page worksheet: the question sheet, then the answer sheet.
//
// Both pages carry the same header (worksheet number, a bracket for the pupil's name, the
// two question lines and, if chosen, a line for the date and time), placed from the
// printable area so it never falls off the paper. The six figures stand in fixed slots on
// the sheet itself, two columns by three rows, puzzle k in slot k on both pages.
//
// Where the printer's printable area does not hold that layout (the header would come down
// onto the figures, a figure would leave the area, the question lines would have to be
// squeezed), or its paper is not A4, the whole sheet is drawn uniformly smaller, just enough,
// and moved on the paper so that all of it lies inside the printable area, the header still
// standing from the area's corner (render/pageplacement.h).

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "render/pageplacement.h"
#include "render/polygonfigure.h"
#include "render/sheet.h"

namespace zanomi {

class PageDocument;
class PageSurface;
class RecordedPage;

// Left, top and width of the printable area, in tenths of a millimetre.
struct HeaderAnchors
{
    int left = 0;
    int top = 0;
    int width = 0;
};

// The paper a worksheet is printed on, in tenths of a millimetre: its size, the printer's
// printable area on it (empty: the whole paper, unclipped) and the header's anchors when the
// sheet is printed as it is.
struct PageFrame
{
    HeaderAnchors anchors;
    QRect printableArea;
    QSize paper{kSheetWidth, kSheetHeight};
};

// Question lines may be condensed to fit the printable area's width as the worksheet is laid
// out, down to this percentage of their natural width (of the width the whole sheet gives a
// line too long even for that); narrower is no room for the header.
inline constexpr int kLeastLineStretch = 85;

// The header's ink keeps this far from the figures' (a millimetre: closer reads as touching).
inline constexpr int kHeaderClearance = 10;

struct HeaderContent
{
    std::int32_t questionNumber = 0;
    QString line1;
    QString line2;
    bool showDateLine = false;
};

// Puzzle k stands in slot k on both pages.
inline constexpr std::array<QPoint, kPuzzleCount> kFigureSlots{{
    {600, 800}, {1500, 800}, {600, 1650}, {1500, 1650}, {600, 2500}, {1500, 2500},
}};
inline constexpr int kFigureRadius = 300;
inline constexpr int kVertexFontHeight = 80;
inline constexpr int kFigurePenWidth = 2;

QString worksheetNumberText(std::int32_t questionNumber);
QString nameBracketText();
QString dateLineText();

void drawHeaderBlock(PageSurface &surface, const HeaderAnchors &anchors, const HeaderContent &content);

// The running worksheet number. Both pages show the number it was made with; once the answer
// sheet starts it is one lower, and every printed page raises it by one, so that a worksheet
// printed once in full leaves it one above the number shown. Held in 64 bits: printing the
// worksheet numbered 2147483647 leaves 2147483648 (which the next build refuses like any
// number past 32 bits), never a number wrapped round to the negative end.
class WorksheetNumber
{
public:
    constexpr WorksheetNumber() = default;
    constexpr explicit WorksheetNumber(std::int32_t shown) : m_shown(shown), m_current(shown) {}

    // The number both pages show.
    constexpr std::int32_t shown() const { return m_shown; }
    // The number as it stands now: shown, less one after the answer sheet started, plus one
    // for every page printed since.
    constexpr std::int64_t current() const { return m_current; }

    // The answer sheet starts: one less than shown, however often this is called.
    constexpr void answerSheetStarted() { m_current = std::int64_t(m_shown) - 1; }
    constexpr void pagePrinted() { ++m_current; }

private:
    std::int32_t m_shown = 0;
    std::int64_t m_current = 0;
};

// The steps that belong to the program around the document: making the puzzles and drawing
// one figure of a page.
struct WorksheetSteps
{
    std::function<void()> generate;
    std::function<void(PageSurface &surface, int slot, FigureForm form)> drawFigure;
};

// Records one worksheet into the document, laid out for the frame's paper and placed on it:
// both pages show the number, and it is lowered (answerSheetStarted()) once page 2's header is
// drawn, before the answer figures. The document is always ended, also when a step throws;
// the exception then goes on to the caller, the number lowered if the answer sheet had
// started. The puzzles are made once; a sheet laid out again for its paper draws the same
// figures (the drawFigure step must draw a figure again as it was, hint included).
void recordWorksheet(PageDocument &document, const PageFrame &frame, HeaderContent content,
                     WorksheetNumber &number, const WorksheetSteps &steps);

// Whether the recorded pages, drawn where their placement puts them, stay inside the printable
// area with nothing over anything else: the first `headerCommands` commands of each page are
// its header, whose texts must not touch each other nor the figures (their ink kept
// kHeaderClearance away) nor squeeze a question line below kLeastLineStretch.
[[nodiscard]] bool layoutHolds(const std::vector<RecordedPage> &pages, int headerCommands);

} // namespace zanomi
