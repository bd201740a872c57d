// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/previewwindow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "preview/printpreview.h"
#include "render/sheet.h"
#include "widgets/errorreport.h"

namespace zanomi {

namespace {

// Grey border around the sheet, in pixels, so its edge stays visible at every zoom.
constexpr int kMargin = 12;
// How far the shadow reaches past the paper. It falls to the right and below, so sizes count it
// once where they count the margin twice.
constexpr int kShadow = 3;

// Zoom steps relative to actual size, as in most viewers: fine steps near 100 %.
constexpr std::array kZoomSteps{0.1, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0,
                                1.25, 1.5, 2.0, 3.0, 4.0};
// A step counts as reached within this ratio, so rounding never makes a step unreachable.
constexpr double kStepTolerance = 1.001;

// Qt reports wheel turns in eighths of a degree, and a usual notch is 15 degrees.
constexpr int kWheelNotch = 120;

// The first step clearly above the factor, or the largest one. From 0.4996 the answer is 2/3 and
// not 0.5, because 0.4996 * 1.001 is already past 0.5.
double zoomStepAbove(double factor)
{
    const auto step = std::find_if(kZoomSteps.begin(), kZoomSteps.end(),
                                   [factor](double s) { return s > factor * kStepTolerance; });
    return step != kZoomSteps.end() ? *step : kZoomSteps.back();
}

// Searches from the large end for the first step clearly below the factor: 0.8 gives 0.75, and
// 0.75 itself gives 2/3. Below the smallest step it returns that step.
double zoomStepBelow(double factor)
{
    const auto step = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(),
                                   [factor](double s) { return s * kStepTolerance < factor; });
    return step != kZoomSteps.rend() ? *step : kZoomSteps.front();
}

} // namespace

// The sheet on the screen; lives inside the scroll area, sized to the sheet at the current
// scale plus a border.
class PageView : public QWidget
{
public:
    PageView(PreviewWindow &window, QScrollArea &area)
        : QWidget(&area), m_window(window), m_area(area)
    {
        setObjectName(QStringLiteral("pageView"));
        // Qt no longer clears the background before painting, so paintEvent() has to cover the
        // whole widget itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Rounded up so that no part of a pixel is cut off. Paper of 2100 by 2970 units at a scale of
    // 0.5 gives 1077 by 1512 pixels: 1050 and 1485, each plus 24 for the margins and 3 for the
    // shadow.
    static QSize sizeAt(double scale, const QSize &paper)
    {
        return QSize(int(std::ceil(paper.width() * scale)) + 2 * kMargin + kShadow,
                     int(std::ceil(paper.height() * scale)) + 2 * kMargin + kShadow);
    }

protected:
    // Paints from back to front: border, shadow, paper, page. With no page on view the paper stays
    // blank.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        // The paper the page is printed on, with the sheet where the printer puts it.
        const double scale = m_window.pixelsPerUnit();
        const QSize paperSize = m_window.paperSize();
        const QRectF paper(kMargin, kMargin, paperSize.width() * scale, paperSize.height() * scale);
        painter.fillRect(paper.translated(kShadow, kShadow), QColor(0, 0, 0, 90));
        painter.fillRect(paper, Qt::white);
        if (const RecordedPage *page = m_window.pageOnView()) {
            painter.save();
            painter.translate(paper.topLeft());
            painter.scale(scale, scale);
            // Set after the scaling, so it is in page units; the page's own printable area can
            // only narrow it further during replay.
            painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(paperSize)));
            page->replay(painter);
            painter.restore();
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        switch (event->button()) {
        case Qt::LeftButton:
            // Global coordinates, because scrolling moves this widget under the pointer and a
            // local position would shift along with it.
            m_dragFrom = event->globalPosition().toPoint();
            m_scrollFrom = QPoint(m_area.horizontalScrollBar()->value(),
                                  m_area.verticalScrollBar()->value());
            m_dragging = true;
            setCursor(Qt::ClosedHandCursor);
            break;
        case Qt::BackButton:
            m_window.showPriorPage();
            break;
        case Qt::ForwardButton:
            m_window.showNextPage();
            break;
        default:
            QWidget::mousePressEvent(event);
            return;
        }
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        // Measured from where the drag began, not from the last event, so steps lost at the end of
        // a scroll bar do not add up. The paper follows the pointer, hence the subtraction below.
        const QPoint moved = event->globalPosition().toPoint() - m_dragFrom;
        m_area.horizontalScrollBar()->setValue(m_scrollFrom.x() - moved.x());
        m_area.verticalScrollBar()->setValue(m_scrollFrom.y() - moved.y());
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_dragging) {
            m_dragging = false;
            unsetCursor();
        }
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Switches between the whole page and actual size; from page width or a fixed zoom it goes
        // to the whole page first. zoomTo() expects its anchor in viewport coordinates, so the
        // click is mapped there from this widget.
        if (m_window.zoomMode() == PreviewWindow::ZoomMode::WholePage)
            m_window.zoomTo(1.0, mapTo(m_area.viewport(), event->position()));
        else
            m_window.fitWholePage();
    }

private:
    PreviewWindow &m_window;
    QScrollArea &m_area;
    QPoint m_dragFrom;
    QPoint m_scrollFrom;
    bool m_dragging = false;
};

PreviewWindow::PreviewWindow(PrintPreview &preview, QWidget *parent)
    : QDialog(parent), m_preview(preview)
{
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(preview.Title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);

    m_printButton = addButton("btnPrint", QStringLiteral("印刷 (&P)"), &PreviewWindow::onPrintClicked);
    m_toolBar->addSeparator();
    m_firstButton = addButton("btnFirstPage", QStringLiteral("先頭頁"), &PreviewWindow::showFirstPage);
    m_priorButton = addButton("btnPriorPage", QStringLiteral("前頁"), &PreviewWindow::showPriorPage);
    m_nextButton = addButton("btnNextPage", QStringLiteral("次頁"), &PreviewWindow::showNextPage);
    m_lastButton = addButton("btnLastPage", QStringLiteral("最終頁"), &PreviewWindow::showLastPage);
    m_toolBar->addSeparator();
    m_zoomDownButton = addButton("btnZoomDown", QStringLiteral("縮小"), &PreviewWindow::zoomOut);
    m_zoomUpButton = addButton("btnZoomUp", QStringLiteral("拡大"), &PreviewWindow::zoomIn);
    addButton("btnPageWhole", QStringLiteral("全体"), &PreviewWindow::fitWholePage);
    addButton("btnPageWidth", QStringLiteral("頁幅"), &PreviewWindow::fitPageWidth);
    m_toolBar->addSeparator();
    addButton("btnClose", QStringLiteral("閉じる(&X)"), &PreviewWindow::reject);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("pageArea"));
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setFocusPolicy(Qt::StrongFocus);
    m_view = new PageView(*this, *m_area);
    m_area->setWidget(m_view);
    // The filter on the area gets keys and resizes, the one on the viewport gets the wheel, both
    // before the scroll area acts on them.
    m_area->installEventFilter(this);
    m_area->viewport()->installEventFilter(this);
    layout->addWidget(m_area, 1);

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    m_pageStatus = new QLabel(statusBar);
    m_pageStatus->setObjectName(QStringLiteral("pageStatus"));
    m_zoomStatus = new QLabel(statusBar);
    m_zoomStatus->setObjectName(QStringLiteral("zoomStatus"));
    auto *note = new QLabel(m_preview.StatusNote, statusBar);
    note->setObjectName(QStringLiteral("noteStatus"));
    statusBar->addWidget(m_pageStatus, 1);
    statusBar->addWidget(note);
    statusBar->addPermanentWidget(m_zoomStatus);
    layout->addWidget(statusBar);

    auto *printShortcut = new QShortcut(QKeySequence::Print, this);
    connect(printShortcut, &QShortcut::activated, this, &PreviewWindow::onPrintClicked);

    // The window system places the window; its size is chosen so the whole page is
    // readable on the screen it opens on, with room for the toolbar.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Nine tenths of the screen's height, and a width of four fifths of that, widened to fit the
    // toolbar but kept within nine tenths of the screen. A screen area of 1920 by 1080 gives a
    // height of 972 and a width of 777 if the toolbar needs no more.
    const int height = available.height() * 9 / 10;
    const int width = std::min(available.width() * 9 / 10,
                               std::max(m_toolBar->sizeHint().width(), height * 4 / 5));
    resize(width, height);

    // Pages count from 1; 0 stands for an empty preview.
    m_page = pageCount() > 0 ? 1 : 0;
    m_area->setFocus();
    // Comes last because it sets the view's size and then, through updateControls(), touches the
    // buttons and labels made above.
    applyFit();
}

PreviewWindow::~PreviewWindow() = default;

// Returns the button so that the constructor can keep those updateControls() switches on and off;
// for the others the result is ignored.
QToolButton *PreviewWindow::addButton(const char *objectName, const QString &caption,
                                      void (PreviewWindow::*action)())
{
    auto *button = new QToolButton(m_toolBar);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // Toolbar buttons never take the focus: keys keep going to the page.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, action);
    m_toolBar->addWidget(button);
    return button;
}

int PreviewWindow::pageCount() const
{
    return m_preview.pageCount();
}

// Null when there is no page to show. The pointer leads into the preview's own pages, so PageView
// asks for it again at each painting instead of keeping it.
const RecordedPage *PreviewWindow::pageOnView() const
{
    if (m_page < 1 || m_page > pageCount())
        return nullptr;
    return &m_preview.pages()[size_t(m_page - 1)];
}

// The paper of the page on view, else of the first page, else the plain sheet size. An empty paper
// size also falls back to the sheet, since applyFit() divides by both sides.
QSize PreviewWindow::paperSize() const
{
    const RecordedPage *page = pageOnView();
    if (!page && pageCount() > 0)
        page = &m_preview.pages().front();
    const QSize paper = page ? page->placement().frame.paper : QSize();
    return paper.isEmpty() ? QSize(kSheetWidth, kSheetHeight) : paper;
}

// Screen pixels per page unit at 100 %. m_scale holds pixels per unit, while zoom factors are
// relative to this value.
double PreviewWindow::actualSizeScale() const
{
    return logicalDpiX() / kUnitsPerInch;
}

double PreviewWindow::zoomFactor() const
{
    return m_scale / actualSizeScale();
}

QString PreviewWindow::pageStatusText() const
{
    return QStringLiteral("%1 / %2 ページ").arg(m_page).arg(pageCount());
}

QString PreviewWindow::pageAccessibleName() const
{
    const QStringList &names = m_preview.PageNames;
    // The list of names may be shorter than the pages or hold empty entries; such pages go by the
    // page count alone.
    if (m_page >= 1 && m_page <= names.size() && !names[m_page - 1].isEmpty())
        return QStringLiteral("%1（%2）").arg(names[m_page - 1], pageStatusText());
    return pageStatusText();
}

void PreviewWindow::showPage(int page)
{
    const int count = pageCount();
    // Callers may pass a page outside the range, as turnTo(m_page + 1) does on the last page. An
    // empty preview is handled apart because std::clamp() requires its lower limit not to exceed
    // the upper.
    const int wanted = count == 0 ? 0 : std::clamp(page, 1, count);
    if (wanted != m_page) {
        m_page = wanted;
        // A page on other paper needs another view size, and in a fitted mode another scale as
        // well.
        if (m_view->size() != PageView::sizeAt(m_scale, paperSize()))
            showPaper();
        m_view->update();
    }
    updateControls();
}

void PreviewWindow::turnTo(int page, bool toBottom)
{
    const int before = m_page;
    showPage(page);
    // At the first or last page nothing was turned, so the scroll position stays as it is.
    if (m_page == before)
        return;
    QScrollBar *bar = m_area->verticalScrollBar();
    // Read after showPage(), which may have resized the view and with it the bar's range. Going
    // back by Page Up or the wheel lands at the bottom, so that reading upwards carries on.
    bar->setValue(toBottom ? bar->maximum() : bar->minimum());
}

void PreviewWindow::showFirstPage()
{
    turnTo(1, false);
}

void PreviewWindow::showPriorPage()
{
    turnTo(m_page - 1, false);
}

void PreviewWindow::showNextPage()
{
    turnTo(m_page + 1, false);
}

void PreviewWindow::showLastPage()
{
    turnTo(pageCount(), false);
}

void PreviewWindow::zoomIn()
{
    zoomTo(zoomStepAbove(zoomFactor()), m_area->viewport()->rect().center());
}

void PreviewWindow::zoomOut()
{
    zoomTo(zoomStepBelow(zoomFactor()), m_area->viewport()->rect().center());
}

void PreviewWindow::setZoomFactor(double factor)
{
    zoomTo(factor, m_area->viewport()->rect().center());
}

void PreviewWindow::zoomTo(double factor, const QPointF &anchor)
{
    // Leaving the fitted modes stops eventFilter() from fitting the page again at the next resize
    // and undoing this zoom.
    m_zoomMode = ZoomMode::Fixed;
    setScale(std::clamp(factor, kZoomSteps.front(), kZoomSteps.back()) * actualSizeScale(), anchor);
    updateControls();
}

void PreviewWindow::fitWholePage()
{
    m_zoomMode = ZoomMode::WholePage;
    applyFit();
}

void PreviewWindow::fitPageWidth()
{
    m_zoomMode = ZoomMode::PageWidth;
    applyFit();
}

void PreviewWindow::applyFit()
{
    // The room the page has with no scroll bar shown; page width leaves room for the
    // vertical bar that a page taller than the window will bring.
    const QSize room = m_area->maximumViewportSize();
    // At least one pixel, so a tiny window still gives a positive scale.
    const double width = std::max(1, room.width() - 2 * kMargin - kShadow);
    const double height = std::max(1, room.height() - 2 * kMargin - kShadow);
    const QSize paper = paperSize();
    double scale = m_scale;
    if (m_zoomMode == ZoomMode::WholePage) {
        // The tighter side decides. Room for 600 by 900 pixels and paper of 2100 by 2970 units
        // give 0.286 and 0.303, so the width sets the scale.
        scale = std::min(width / paper.width(), height / paper.height());
    } else if (m_zoomMode == ZoomMode::PageWidth) {
        scale = width / paper.width();
        // The page would be taller than the window, so the vertical bar will appear and take its
        // width; without this deduction a horizontal bar would follow.
        if (paper.height() * scale > height) {
            const int bar = m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_area);
            scale = std::max(1.0, width - bar) / paper.width();
        }
    }
    // Fitting may go below the smallest zoom step, down to half of it, which is 5 % of actual
    // size. Nothing here holds it to the largest step.
    const double smallest = kZoomSteps.front() * actualSizeScale() / 2;
    setScale(std::max(scale, smallest), QPointF(m_area->viewport()->rect().center()));
    updateControls();
}

void PreviewWindow::setScale(double scale, const QPointF &anchor)
{
    QScrollBar *horizontal = m_area->horizontalScrollBar();
    QScrollBar *vertical = m_area->verticalScrollBar();
    // The point of the sheet under the anchor stays under it.
    const QPointF inView = m_view->mapFrom(m_area->viewport(), anchor);
    // Has to be worked out before m_scale and the view's size change. It divides by the old scale,
    // so a scale must never be 0; zoomTo() and applyFit() both keep to a positive minimum.
    const QPointF onSheet = (inView - QPointF(kMargin, kMargin)) / m_scale;

    m_scale = scale;
    // Resized before the bars are set, because their range follows the view's size and would
    // otherwise cut the new values off.
    m_view->resize(PageView::sizeAt(scale, paperSize()));
    m_view->update();

    // With the anchor at viewport x 100 over view x 112 and a scale of 0.5, the point is at unit
    // 200. At a scale of 1 it moves to view x 212, so the bar goes to 112.
    const QPointF after = onSheet * scale + QPointF(kMargin, kMargin);
    horizontal->setValue(int(std::lround(after.x() - anchor.x())));
    vertical->setValue(int(std::lround(after.y() - anchor.y())));
}

void PreviewWindow::updateControls()
{
    const int count = pageCount();
    m_printButton->setEnabled(count > 0);
    m_firstButton->setEnabled(m_page > 1);
    m_priorButton->setEnabled(m_page > 1);
    // In an empty preview the page and the count are both 0, which turns off all four paging
    // buttons.
    m_nextButton->setEnabled(m_page < count);
    m_lastButton->setEnabled(m_page < count);
    const double factor = zoomFactor();
    // The same comparisons as in zoomStepBelow() and zoomStepAbove(), so a button goes grey
    // exactly when its search would find no further step.
    m_zoomDownButton->setEnabled(factor > kZoomSteps.front() * kStepTolerance);
    m_zoomUpButton->setEnabled(factor * kStepTolerance < kZoomSteps.back());

    m_pageStatus->setText(pageStatusText());
    // This method also runs on zooming and resizing; comparing first keeps those from announcing a
    // page that has not changed.
    if (const QString name = pageAccessibleName(); name != m_area->accessibleName()) {
        // A screen reader hears of the turned page.
        m_area->setAccessibleName(name);
        QAccessibleEvent renamed(m_area, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    const QString percent = QStringLiteral("%1%").arg(std::lround(factor * 100));
    switch (m_zoomMode) {
    case ZoomMode::WholePage:
        m_zoomStatus->setText(QStringLiteral("全体 %1").arg(percent));
        break;
    case ZoomMode::PageWidth:
        m_zoomStatus->setText(QStringLiteral("頁幅 %1").arg(percent));
        break;
    case ZoomMode::Fixed:
        m_zoomStatus->setText(percent);
        break;
    }
}

// Fits the view to the paper of the page on view: a fixed zoom keeps its scale and only the view's
// size changes, while a fitted mode works out its scale anew.
void PreviewWindow::showPaper()
{
    if (m_zoomMode == ZoomMode::Fixed)
        m_view->resize(PageView::sizeAt(m_scale, paperSize()));
    else
        applyFit();
    m_view->update();
}

void PreviewWindow::onPrintClicked()
{
    // The print shortcut gets here even while the button is disabled.
    if (pageCount() == 0)
        return;
    runReported([this] { m_preview.printWithDialog(this, m_page); });
    // The pages may now stand on the paper of the printer chosen in the dialog.
    showPaper();
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area) {
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
            return true;
        // The area's own size is watched, not the viewport's: the viewport also changes when a
        // scroll bar comes or goes, which fitting itself can cause.
        if (event->type() == QEvent::Resize && m_zoomMode != ZoomMode::Fixed)
            applyFit();
    } else if (watched == m_area->viewport() && event->type() == QEvent::Wheel) {
        return handleWheel(static_cast<QWheelEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

// For keys that reach the dialog rather than the page area. What handleKey() leaves goes to
// QDialog, which closes the window on Escape.
void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

// Returns true when the key is used up. False lets the usual handling go on, which is how the
// arrow keys still scroll.
bool PreviewWindow::handleKey(QKeyEvent *event)
{
    QScrollBar *vertical = m_area->verticalScrollBar();
    // While the page is wider than the window, Left and Right belong to scrolling; otherwise they
    // turn pages.
    const bool sidewaysRoom = m_area->horizontalScrollBar()->maximum() > 0;
    switch (event->key()) {
    case Qt::Key_PageDown:
        // Scrolls by a screenful until the page's end is reached, and only the next press turns
        // the page.
        if (vertical->value() < vertical->maximum())
            vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else
            turnTo(m_page + 1, false);
        return true;
    case Qt::Key_PageUp:
        if (vertical->value() > vertical->minimum())
            vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
        else
            turnTo(m_page - 1, true);
        return true;
    case Qt::Key_Home:
        showFirstPage();
        return true;
    case Qt::Key_End:
        showLastPage();
        return true;
    case Qt::Key_Plus:
    // On many keyboards plus shares its key with the equals sign, so this zooms in without Shift.
    case Qt::Key_Equal:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    case Qt::Key_Left:
        if (sidewaysRoom)
            return false;
        showPriorPage();
        return true;
    case Qt::Key_Right:
        if (sidewaysRoom)
            return false;
        showNextPage();
        return true;
    default:
        return false;
    }
}

bool PreviewWindow::handleWheel(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return false;
    if (event->modifiers() & Qt::ControlModifier) {
        m_wheelZoom += delta;
        // Small movements add up to whole notches and the rest is kept: three of 50 make 150,
        // which zooms one step and leaves 30. The factor is read afresh in each round because
        // zoomTo() has just changed it.
        while (std::abs(m_wheelZoom) >= kWheelNotch) {
            const bool larger = m_wheelZoom > 0;
            m_wheelZoom -= larger ? kWheelNotch : -kWheelNotch;
            const double factor = zoomFactor();
            zoomTo(larger ? zoomStepAbove(factor) : zoomStepBelow(factor), event->position());
        }
        return true;
    }

    // A plain wheel scrolls the page; only at its top or bottom does it turn the page, and
    // only after a whole notch, so a touchpad's small steps do not flick through pages.
    QScrollBar *vertical = m_area->verticalScrollBar();
    // A page that fits the window is at its top and its bottom at once, so the wheel turns pages
    // there in either direction.
    const bool atEnd = delta < 0 ? vertical->value() >= vertical->maximum()
                                 : vertical->value() <= vertical->minimum();
    if (!atEnd) {
        // Movement counts towards a turn only while the page stands at its end, so scrolling there
        // does not use up part of the notch.
        m_wheelTurn = 0;
        return false;
    }
    m_wheelTurn += delta;
    if (m_wheelTurn <= -kWheelNotch) {
        // Cleared instead of reduced by a notch, so one strong movement, say -300, turns a single
        // page.
        m_wheelTurn = 0;
        turnTo(m_page + 1, false);
    } else if (m_wheelTurn >= kWheelNotch) {
        m_wheelTurn = 0;
        turnTo(m_page - 1, true);
    }
    // Used up even when the notch is not yet complete, so the scroll area does not handle the
    // event as well.
    return true;
}

} // namespace zanomi

// The meta-object code of the class, compiled with this file rather than on its own.
#include "moc_previewwindow.cpp"
