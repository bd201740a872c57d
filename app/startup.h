// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Start-up work that need not stand between the start and the settings window's first frame.

class QWidget;

namespace zanomi {

// Once `window` has drawn its first frame: the program's icon (the window manager takes it at
// any time), and the worksheet's face, which the first click on プレビュー would otherwise
// have to load.
void finishAfterFirstFrame(QWidget &window);

} // namespace zanomi
