// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Focus leaves the field" for one-line edits.
//
// The exit handler runs when the teacher moves on from the field to another control of the
// same window: Tab or Shift+Tab, a click on a control that takes focus (also a button,
// whose click then comes after the handler), or a shortcut. It runs before the focus moves;
// when it fails (returns false, having reported why), the key or click is swallowed and the
// focus stays in the field, so one action never reports the same bad text twice and the
// button is not clicked. Switching to another application or a message box opening is not
// leaving the field.

#include <functional>

#include <QObject>

class QLineEdit;
class QMouseEvent;
class QWidget;

namespace zanomi {

class FieldExitWatcher : public QObject
{
    Q_OBJECT

public:
    // Returns false when the handler reported an error.
    using ExitHandler = std::function<bool()>;

    explicit FieldExitWatcher(QWidget *window);

    void watch(QLineEdit *field, ExitHandler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class PressGate;

    struct Field
    {
        QLineEdit *edit;
        ExitHandler handler;
    };

    const Field *focusedField() const;
    const Field *fieldOf(QObject *object) const;
    bool runExit(const Field &field);
    // True when the press would leave the focused field and its handler failed.
    bool pressLeavesField(QObject *receiver, const QMouseEvent *press);

    QWidget *m_window;
    std::vector<Field> m_fields;
    bool m_running = false;
    QLineEdit *m_skipNextFocusOut = nullptr;
};

} // namespace zanomi
