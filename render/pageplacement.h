// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where a recorded sheet goes on the paper that prints it.
//
// Pages are recorded on the A4 sheet, in tenths of a millimetre from its corner. Printed on
// A4 the sheet is the paper and nothing moves; on a printer whose printable area does not
// hold the sheet's layout, or whose paper is not A4, the whole sheet is drawn scaled
// uniformly and moved (PagePlacement) so that everything on it lands inside the printable
// area. The placement is applied where a page is replayed, as one transform around all its
// drawing.

#include <functional>
#include <vector>

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QTransform>

#include "render/sheet.h"

namespace zanomi {

// The paper a page is printed on and the area of it the printer reaches, both in tenths of a
// millimetre from the paper's top-left corner. An empty area is no limit at all (no printer:
// the preview shows the sheet unclipped).
struct PaperFrame
{
    QSize paper{kSheetWidth, kSheetHeight};
    QRect printableArea;

    // The area anything may be drawn in: the printable area, or the whole paper.
    QRect usableArea() const { return printableArea.isEmpty() ? QRect(QPoint(0, 0), paper) : printableArea; }
    // Where anything to be seen may stand: the usable area, kPaperEdgeClearance inside the
    // paper's edge at least (the usable area itself where nothing of it is that far inside).
    QRect inkArea() const;
    // Whether the paper is the A4 sheet itself. A4 measured in whole printer dots comes out a
    // fraction of a millimetre short; within half a millimetre it is the sheet.
    bool isSheet() const;

    bool operator==(const PaperFrame &) const = default;
};

// A sheet on its paper: sheet point p lands on the paper at offset + scale · p.
struct PagePlacement
{
    PaperFrame frame;
    double scale = 1.0;
    QPointF offset;

    // The sheet as it is on A4, or on a paper of its own size.
    bool isUnscaled() const { return scale == 1.0 && offset.isNull(); }
    QTransform sheetToPaper() const;
    // The printable area in sheet units, rounded inward so that nothing drawn inside it can
    // leave the printable area on paper; empty when the frame has no printable area.
    QRect sheetArea() const;
    // The frame's ink area in sheet units, rounded inward likewise.
    QRect sheetInkArea() const;

    bool operator==(const PagePlacement &) const = default;
};

// What a sheet needs of the printable area, in sheet units.
struct SheetNeeds
{
    // Everything on the sheet below the header: it must lie inside the printable area.
    QRect body;
    // The header stands from the printable area's top-left corner; it reaches this far down
    // from the area's top edge, and the body must begin below that.
    int headerDepth = 0;
    // The printable area must be at least this wide for the header.
    int headerWidth = 0;
};

// The placement that draws the sheet as large as it can be, never above `largestScale` nor
// larger than the paper takes the whole sheet, with the body and the header inside the frame's
// ink area (the header standing from the printable area's corner as placed). An A4 sheet whose
// needs are met where it is stays there unscaled; one that has to move moves down as little as
// it can, and is centred across once it must move sideways; a sheet drawn smaller, or on other
// paper, is centred in the ink area, the header above the body.
[[nodiscard]] PagePlacement fitSheet(const PaperFrame &frame, const SheetNeeds &needs,
                                     double largestScale = 1.0);

// How often fitSheetUntil() lays a sheet out, each time a little smaller.
inline constexpr int kFitTries = 12;

// The placement fitSheet() gives, tried with `holds` (which lays the sheet out there and says
// whether it holds); should rounding leave the laid-out sheet a unit short of its room, tried
// again a little smaller, at most kFitTries times in all. Returns the first that holds, or the
// last one tried.
[[nodiscard]] PagePlacement fitSheetUntil(const PaperFrame &frame, const SheetNeeds &needs,
                                          const std::function<bool(const PagePlacement &)> &holds);

class RecordedPage;

// What each thing drawn on a page covers, in sheet units: its ink (a line or a circle with
// the pen's width, the outlines of a text's glyphs) and the box a reader of the page takes it
// to fill (for a text, its ink together with its character cells).
struct DrawnExtent
{
    QRect ink;
    QRect box;
};
[[nodiscard]] std::vector<DrawnExtent> drawnExtents(const RecordedPage &page);

// The placement that puts pages already recorded, as they are, on another paper: unchanged
// where all that was drawn to be seen on them (inside the area each was laid out for) stays
// inside its printable area, else scaled and moved just enough, the same for every page.
[[nodiscard]] PagePlacement placementOnPaper(const std::vector<RecordedPage> &pages, const PaperFrame &paper);

} // namespace zanomi
