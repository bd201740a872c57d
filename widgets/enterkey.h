// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Enter presses the focused button.
//
// On the desktops teachers come from, Enter (and the keypad's Enter) presses the push button
// that has the keyboard focus, as Space does. The toolkit does so only for the buttons of a
// dialog; this does it in every window of the program, the settings window and the preview
// included. A held key presses once, and a disabled button not at all. Other keys, and Enter
// in any other control (a field, a radio button), keep their usual meaning; the Tab order and
// the accelerators are untouched.

#include <QObject>

class QCoreApplication;

namespace zanomi {

class EnterKey : public QObject
{
public:
    explicit EnterKey(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Makes Enter press the focused button in every window of the application, for as long as
// the application lives.
void pressFocusedButtonsWithEnter(QCoreApplication &app);

} // namespace zanomi
