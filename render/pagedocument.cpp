// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/pagedocument.h"

namespace zanomi {

void PageDocument::BeginDoc()
{
    m_pages.clear();
    m_pages.reserve(2);
    // A new document starts from the canvas defaults: a thin black pen, a clear brush and
    // the worksheet face at 10.5 points (37 units of character height).
    m_canvas.pen = CanvasPen{};
    m_canvas.brush = CanvasBrush{};
    m_canvas.font = CanvasFont{defaultCanvasFace()};
    m_recording = true;
    startPage();
}

void PageDocument::NewPage()
{
    if (!m_recording)
        return;
    m_canvas.brush.isClear = true;
    startPage();
}

void PageDocument::EndDoc()
{
    m_recording = false;
    m_canvas.setTarget(nullptr);
}

void PageDocument::setPrintableArea(const QRect &area)
{
    PagePlacement placement;
    placement.frame.printableArea = area;
    setPlacement(placement);
}

void PageDocument::setPlacement(const PagePlacement &placement)
{
    m_placement = placement;
    for (RecordedPage &page : m_pages)
        page.setPlacement(placement);
}

void PageDocument::placeOn(const PagePlacement &placement)
{
    m_placement = placement;
    for (RecordedPage &page : m_pages)
        page.placeOn(placement);
}

void PageDocument::startPage()
{
    m_pages.emplace_back(m_placement);
    m_canvas.setTarget(&m_pages.back());
    m_canvas.moveTo(0, 0);
}

} // namespace zanomi
