// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/fieldexitwatcher.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace zanomi {

namespace {

// The widget that a click would give the focus to, if any.
QWidget *focusTakerFor(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->isWindow())
            return nullptr;
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
            return w->focusProxy() ? w->focusProxy() : w;
    }
    return nullptr;
}

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

} // namespace

// Looks at every press in the application. It is an object of its own because the fields'
// keys and focus changes, which the watcher filters on the fields themselves, pass through
// an application filter too.
class FieldExitWatcher::PressGate : public QObject
{
public:
    explicit PressGate(FieldExitWatcher *watcher)
        : QObject(watcher)
        , m_watcher(watcher)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isPress(event->type()) || m_watcher->m_running)
            return false;
        return m_watcher->pressLeavesField(watched, static_cast<QMouseEvent *>(event));
    }

private:
    FieldExitWatcher *m_watcher;
};

FieldExitWatcher::FieldExitWatcher(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    new PressGate(this);
}

bool FieldExitWatcher::pressLeavesField(QObject *receiver, const QMouseEvent *press)
{
    // A press from the window system reaches the window first; the window hands it to the
    // widget under the mouse, and that moves the focus before any filter on the widget sees
    // the press. So it is judged at the window, for the widget it is going to.
    QWidget *widget = nullptr;
    if (receiver->isWindowType()) {
        if (receiver != m_window->windowHandle())
            return false;
        widget = QWidget::mouseGrabber();
        if (!widget)
            widget = m_window->childAt(press->position().toPoint());
        if (!widget)
            widget = m_window;
    } else if (!press->spontaneous()) {
        // Sent straight to a widget by the program: nothing has moved the focus yet.
        widget = qobject_cast<QWidget *>(receiver);
    }
    if (!widget || widget->window() != m_window)
        return false;
    const Field *field = focusedField();
    QWidget *taker = focusTakerFor(widget);
    if (!field || !taker || taker == field->edit)
        return false;
    if (!runExit(*field))
        return true;
    // The focus is about to move; the FocusOut that follows must not repeat the work.
    m_skipNextFocusOut = field->edit;
    return false;
}

void FieldExitWatcher::watch(QLineEdit *field, ExitHandler handler)
{
    m_fields.push_back({field, std::move(handler)});
    field->installEventFilter(this);
}

const FieldExitWatcher::Field *FieldExitWatcher::fieldOf(QObject *object) const
{
    for (const Field &field : m_fields)
        if (field.edit == object)
            return &field;
    return nullptr;
}

const FieldExitWatcher::Field *FieldExitWatcher::focusedField() const
{
    // The window's own focus widget, not the application's: a click that brings the window
    // back from another program arrives while the window is still inactive, and it leaves
    // the field that the window will give the focus to all the same.
    return fieldOf(m_window->focusWidget());
}

bool FieldExitWatcher::runExit(const Field &field)
{
    // A handler that shows a message box moves the focus away and back; that is not the
    // teacher leaving the field, so nothing here may run again meanwhile.
    m_running = true;
    const bool ok = field.handler();
    m_running = false;
    return ok;
}

bool FieldExitWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (m_running)
        return false;

    switch (event->type()) {
    case QEvent::KeyPress: {
        const Field *field = fieldOf(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!field || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
            return false;
        // Only a plain Tab or Shift+Tab moves the focus on; with Ctrl or Alt it stays here.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (!runExit(*field))
            return true;
        m_skipNextFocusOut = field->edit;
        return false;
    }
    case QEvent::FocusOut: {
        const Field *field = fieldOf(watched);
        if (!field)
            return false;
        if (m_skipNextFocusOut == field->edit) {
            m_skipNextFocusOut = nullptr;
            return false;
        }
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
        case Qt::NoFocusReason:
            return false;
        default:
            // Any other way out (a shortcut, the program moving the focus) still counts.
            runExit(*field);
            return false;
        }
    }
    case QEvent::FocusIn:
        if (fieldOf(watched))
            m_skipNextFocusOut = nullptr;
        return false;
    default:
        return false;
    }
}

} // namespace zanomi

// The meta-object code of the class, compiled with this file rather than on its own.
#include "moc_fieldexitwatcher.cpp"
