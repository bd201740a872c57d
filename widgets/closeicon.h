// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The glyph of a "close" button: a dark red cross, drawn rather than looked up, because asking
// the desktop's icon theme for one walks the theme folders and holds up the first frame.

#include <QIcon>

namespace zanomi {

[[nodiscard]] QIcon closeButtonIcon();

} // namespace zanomi
