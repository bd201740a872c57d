// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The settings window as a test opens it: new, as at start, shown, made the active window and
// on the screen, so that focus, keys and clicks reach it as they reach the teacher's. For the
// tests of the window program (tests/app), which link it.

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/fmain.h"

namespace zanomi {

// Opens a fresh settings window in `form` (the one it held is closed first). Use as
// ASSERT_TRUE(openSettingsWindow(form)).
[[nodiscard]] inline ::testing::AssertionResult openSettingsWindow(std::unique_ptr<TForm1> &form)
{
    form.reset();
    form = std::make_unique<TForm1>();
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowExposed(form.get()))
        return ::testing::AssertionFailure() << "the settings window did not come on the screen";
    return ::testing::AssertionSuccess();
}

} // namespace zanomi
