// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The modal preview window of PrintPreview.
//
// One page is on view at a time, drawn on white paper the size of the printer's paper by
// replaying its recorded commands through a page-units-to-pixels transform, placed on the
// paper as the printer gets it and clipped to the printable area: the screen shows what the
// printer gets. The toolbar has the print button, page
// navigation, zoom and close; the status bar gives the page on view and the page count.
//
// Zoom is either a fit (whole page, page width), recomputed whenever the window is resized,
// or a fixed size relative to the real sheet on the screen (100 % = actual size).
//
// Keys: PageDown/PageUp scroll a zoomed page and turn to the next/previous page at its end;
// Home/End first and last page; +/- zoom; Left/Right turn pages when nothing is to be
// scrolled sideways. Mouse: the wheel scrolls and turns the page at the top or bottom,
// Ctrl+wheel zooms about the pointer, dragging moves a zoomed page, double-click switches
// between the whole page and actual size, the back/forward buttons turn pages.

#include <QDialog>

class QEvent;
class QKeyEvent;
class QLabel;
class QPointF;
class QScrollArea;
class QToolBar;
class QToolButton;
class QWheelEvent;

namespace zanomi {

class PageView;
class PrintPreview;
class RecordedPage;

class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    enum class ZoomMode { WholePage, PageWidth, Fixed };

    explicit PreviewWindow(PrintPreview &preview, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    int pageCount() const;
    // The page on view, 1-based; 0 when the document has no pages.
    int currentPage() const { return m_page; }
    const RecordedPage *pageOnView() const;

    ZoomMode zoomMode() const { return m_zoomMode; }
    // Size of the page on the screen relative to the real sheet (1.0 = actual size).
    double zoomFactor() const;
    // Screen pixels per page unit (0.1 mm).
    double pixelsPerUnit() const { return m_scale; }
    // The paper of the page on view, in page units: A4 unless the printer's paper is other.
    QSize paperSize() const;

    QString pageStatusText() const;
    // The name a screen reader gives the page area: what the page on view is, and which.
    QString pageAccessibleName() const;

public slots:
    void showPage(int page);
    void showFirstPage();
    void showPriorPage();
    void showNextPage();
    void showLastPage();
    void zoomIn();
    void zoomOut();
    void fitWholePage();
    void fitPageWidth();
    void setZoomFactor(double factor);

public:
    // Zooms to a size relative to the real sheet, keeping the point of the sheet under the
    // anchor (viewport coordinates) where it is.
    void zoomTo(double factor, const QPointF &anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void onPrintClicked();

private:
    QToolButton *addButton(const char *objectName, const QString &caption,
                           void (PreviewWindow::*action)());
    bool handleKey(QKeyEvent *event);
    bool handleWheel(QWheelEvent *event);
    double actualSizeScale() const;
    void setScale(double scale, const QPointF &anchor);
    void applyFit();
    void turnTo(int page, bool toBottom);
    // The page on view at the present zoom, sized to its paper.
    void showPaper();
    void updateControls();

    PrintPreview &m_preview;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::WholePage;
    double m_scale = 0.1;
    int m_wheelTurn = 0;
    int m_wheelZoom = 0;

    QToolBar *m_toolBar = nullptr;
    QScrollArea *m_area = nullptr;
    PageView *m_view = nullptr;
    QLabel *m_pageStatus = nullptr;
    QLabel *m_zoomStatus = nullptr;
    QToolButton *m_printButton = nullptr;
    QToolButton *m_firstButton = nullptr;
    QToolButton *m_priorButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QToolButton *m_lastButton = nullptr;
    QToolButton *m_zoomDownButton = nullptr;
    QToolButton *m_zoomUpButton = nullptr;
};

} // namespace zanomi
