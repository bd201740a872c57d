// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the system said, in the program's words: the reasons a file could not be made or
// written, or the printer system could not be reached, in Japanese, with the system's own text
// in brackets for whoever looks after the machine.

#include <QString>

namespace zanomi {

// "アクセスが許可されていません [Permission denied]" for an errno value.
[[nodiscard]] QString systemErrorText(int error);

} // namespace zanomi
