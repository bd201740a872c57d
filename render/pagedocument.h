// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A document recorded page by page on a PageCanvas.
//
// BeginDoc discards the previous document and starts page 1; NewPage closes the current
// page and starts the next, keeping the pen, font and brush colour (the brush style starts
// clear on every page); EndDoc closes the last page. The recorded pages stay until the next
// BeginDoc. The print preview builds on this; a document can also be recorded without any
// window, for files or tests.

#include <vector>

#include <QRect>

#include "render/pagecanvas.h"

namespace zanomi {

class PageDocument
{
public:
    PageDocument() = default;
    virtual ~PageDocument() = default;
    PageDocument(const PageDocument &) = delete;
    PageDocument &operator=(const PageDocument &) = delete;

    virtual void BeginDoc();
    virtual void NewPage();
    virtual void EndDoc();

    // Where new pages may be drawn, in tenths of a millimetre, on A4 paper; empty means
    // unclipped.
    void setPrintableArea(const QRect &area);
    QRect printableArea() const { return m_placement.sheetArea(); }
    // The paper the document is laid out for and where its sheets stand on it: for the pages
    // to come and for every page recorded so far.
    void setPlacement(const PagePlacement &placement);
    // Every page as it is, put on another paper (and the pages to come).
    void placeOn(const PagePlacement &placement);
    const PagePlacement &placement() const { return m_placement; }

    PageCanvas &canvas() { return m_canvas; }
    const std::vector<RecordedPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    bool isRecording() const { return m_recording; }

private:
    void startPage();

    PagePlacement m_placement;
    PageCanvas m_canvas;
    std::vector<RecordedPage> m_pages;
    bool m_recording = false;
};

} // namespace zanomi
