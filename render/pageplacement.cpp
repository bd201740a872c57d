// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/pageplacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/pagecanvas.h"

namespace zanomi {

namespace {

// Half a millimetre.
constexpr int kSheetTolerance = 5;

// Half a pen's width, rounded up: how far its stroke reaches beyond the line it follows.
int halfPen(const CanvasPen &pen)
{
    return (std::max(pen.width, 1) + 1) / 2;
}

struct Range
{
    double low;
    double high;
};

double within(double wanted, Range range)
{
    if (range.low > range.high)
        return (range.low + range.high) / 2;
    return std::clamp(wanted, range.low, range.high);
}

} // namespace

bool PaperFrame::isSheet() const
{
    return std::abs(paper.width() - kSheetWidth) <= kSheetTolerance
        && std::abs(paper.height() - kSheetHeight) <= kSheetTolerance;
}

QTransform PagePlacement::sheetToPaper() const
{
    return QTransform(scale, 0, 0, scale, offset.x(), offset.y());
}

QRect PaperFrame::inkArea() const
{
    const QRect clear = QRect(QPoint(0, 0), paper)
                            .adjusted(kPaperEdgeClearance, kPaperEdgeClearance, -kPaperEdgeClearance,
                                      -kPaperEdgeClearance);
    // A printable area wholly within that band keeps what it has.
    const QRect area = usableArea() & clear;
    return area.isEmpty() ? usableArea() : area;
}

namespace {

// An area of the paper in sheet units, rounded inward so that nothing drawn inside it can
// leave it on paper.
QRect inSheetUnits(const QRect &area, const PagePlacement &placement)
{
    // A hair of slack, so that an area already on whole units is not lost to rounding.
    constexpr double kSlack = 1e-6;
    const double scale = placement.scale;
    const QPointF offset = placement.offset;
    const int left = int(std::ceil((area.left() - offset.x()) / scale - kSlack));
    const int top = int(std::ceil((area.top() - offset.y()) / scale - kSlack));
    const int right = int(std::floor((area.left() + area.width() - offset.x()) / scale + kSlack));
    const int bottom = int(std::floor((area.top() + area.height() - offset.y()) / scale + kSlack));
    return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

} // namespace

QRect PagePlacement::sheetArea() const
{
    if (frame.printableArea.isEmpty())
        return {};
    return inSheetUnits(frame.printableArea, *this);
}

QRect PagePlacement::sheetInkArea() const
{
    return inSheetUnits(frame.inkArea(), *this);
}

PagePlacement fitSheet(const PaperFrame &frame, const SheetNeeds &needs, double largestScale)
{
    PagePlacement placement;
    placement.frame = frame;
    const QRect area = frame.inkArea();
    if (area.isEmpty())
        return placement;

    const bool onSheet = frame.isSheet() || frame.paper.isEmpty();
    // The sheet whole on the paper.
    double scale = std::min(largestScale, 1.0);
    if (!onSheet)
        scale = std::min({scale, double(frame.paper.width()) / kSheetWidth, double(frame.paper.height()) / kSheetHeight});
    // The header's width, the body's width, and the header above the body, within the area.
    const QRect &body = needs.body;
    // Where the area's top may be at most: the header's depth above the body.
    const double bodyTop = body.isEmpty() ? kSheetHeight : double(body.top()) - needs.headerDepth;
    const double tall = body.isEmpty() ? 0 : double(body.top() + body.height()) - bodyTop;
    if (needs.headerWidth > 0)
        scale = std::min(scale, double(area.width()) / needs.headerWidth);
    if (body.width() > 0)
        scale = std::min(scale, double(area.width()) / body.width());
    if (tall > 0)
        scale = std::min(scale, double(area.height()) / tall);

    const QPointF wanted = onSheet ? QPointF(0, 0)
                                   : QPointF((frame.paper.width() - kSheetWidth * scale) / 2,
                                             (frame.paper.height() - kSheetHeight * scale) / 2);
    // Sheet point p lands at offset + scale·p: the body's left edge no further left than the
    // area's, its right edge no further right, the area's top at or above bodyTop, the body's
    // bottom inside.
    // Nothing to keep inside: anywhere on the paper.
    constexpr double kAnywhere = 1e12;
    const Range across = body.isEmpty() ? Range{-kAnywhere, kAnywhere}
                                        : Range{area.left() - scale * body.left(),
                                                area.left() + area.width() - scale * (body.left() + body.width())};
    const Range down = body.isEmpty() ? Range{area.top() - scale * bodyTop, kAnywhere}
                                      : Range{area.top() - scale * bodyTop,
                                              area.top() + area.height() - scale * (body.top() + body.height())};
    placement.scale = scale;
    // Drawn smaller or on other paper, the sheet is centred where it may stand; on A4 at its
    // own size it moves down as little as it must, and centred across once it has to move
    // sideways at all.
    const bool centred = !body.isEmpty() && (scale < 1.0 || !onSheet);
    const auto middle = [](Range range) { return (range.low + range.high) / 2; };
    const bool stays = wanted.x() >= across.low && wanted.x() <= across.high;
    placement.offset = QPointF(within(centred || !stays ? middle(across) : wanted.x(), across),
                               within(centred ? middle(down) : wanted.y(), down));
    return placement;
}

PagePlacement fitSheetUntil(const PaperFrame &frame, const SheetNeeds &needs,
                            const std::function<bool(const PagePlacement &)> &holds)
{
    // Each try a little smaller than the one before.
    constexpr double kFitStep = 0.98;
    double largest = 1.0;
    PagePlacement placement;
    for (int attempt = 0; attempt < kFitTries; ++attempt) {
        placement = fitSheet(frame, needs, largest);
        if (holds(placement))
            return placement;
        largest = placement.scale * kFitStep;
    }
    return placement;
}

std::vector<DrawnExtent> drawnExtents(const RecordedPage &page)
{
    std::vector<DrawnExtent> extents;
    extents.reserve(page.commands().size());
    PageCanvas measuring;
    for (const DrawCommand &command : page.commands()) {
        if (const auto *line = std::get_if<LineCommand>(&command)) {
            const int reach = halfPen(line->pen);
            const QRect ink = QRect(line->from, line->to).normalized().adjusted(-reach, -reach, reach, reach);
            extents.push_back({ink, ink});
        } else if (const auto *ellipse = std::get_if<EllipseCommand>(&command)) {
            const int reach = halfPen(ellipse->pen);
            const QRect ink = ellipse->bounds.adjusted(-reach, -reach, reach, reach);
            extents.push_back({ink, ink});
        } else if (const auto *text = std::get_if<TextCommand>(&command)) {
            measuring.font = text->font;
            const TextMeasure measure = measuring.measure(text->text);
            const QRect cells(text->topLeft, QSize(std::max(measure.width, 0), measure.cellHeight));
            const QRect ink = measuring.inkBounds(text->text).translated(text->topLeft);
            extents.push_back({ink, cells | ink});
        }
    }
    return extents;
}

PagePlacement placementOnPaper(const std::vector<RecordedPage> &pages, const PaperFrame &paper)
{
    SheetNeeds needs;
    for (const RecordedPage &page : pages) {
        const QRect seen = page.layoutArea();
        for (const DrawnExtent &drawn : drawnExtents(page))
            needs.body |= seen.isEmpty() ? drawn.box : drawn.box & seen;
    }
    return fitSheet(paper, needs);
}

} // namespace zanomi
