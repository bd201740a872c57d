// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/enterkey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace zanomi {

namespace {

bool isEnter(const QKeyEvent &key)
{
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Push buttons and tool buttons: the buttons that do something when pressed (a check box or
// a radio button only changes its state, and Enter keeps its meaning there).
QAbstractButton *pushButtonWithFocus(QObject *watched)
{
    QAbstractButton *button = qobject_cast<QPushButton *>(watched);
    if (!button)
        button = qobject_cast<QToolButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return nullptr;
    return button;
}

} // namespace

EnterKey::EnterKey(QObject *parent) : QObject(parent) {}

bool EnterKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isEnter(*key))
        return false;
    QAbstractButton *button = pushButtonWithFocus(watched);
    if (!button)
        return false;
    // Pressed once, on the first press; the rest of a held key and its release are taken
    // here so that no dialog acts on them as well.
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
        button->click();
    return true;
}

void pressFocusedButtonsWithEnter(QCoreApplication &app)
{
    static const char *const kInstalled = "zanomiEnterKey";
    if (app.property(kInstalled).toBool())
        return;
    app.installEventFilter(new EnterKey(&app));
    app.setProperty(kInstalled, true);
}

} // namespace zanomi
