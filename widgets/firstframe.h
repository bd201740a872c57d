// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Work that need not hold up a window's first frame: it runs from the event loop once the
// window has painted for the first time.

#include <functional>

class QWidget;

namespace zanomi {

void afterFirstPaint(QWidget *window, std::function<void()> action);

} // namespace zanomi
