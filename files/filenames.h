// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names are bytes. A name from the command line that is not valid UTF-8 (made on a
// system in another encoding, say "caf\xe9.pdf") must reach the file system exactly as
// typed, so it travels as text with each byte that is not part of valid UTF-8 kept as one
// of the code units U+DC80..U+DCFF, and becomes the same bytes again at the file system.

#include <QByteArray>
#include <QString>

namespace zanomi {

// Bytes from the command line (or the file system) to text, keeping every byte.
[[nodiscard]] QString decodeFileName(const QByteArray &bytes);

// The exact bytes a name decoded by decodeFileName() came from; any other text as UTF-8.
[[nodiscard]] QByteArray encodeFileName(const QString &name);

// The name as the teacher is shown it: a byte that is no character shows as "\xE9".
[[nodiscard]] QString displayFileName(const QString &name);

// The folder a file name's bytes place the file in: "." for a bare name, "/" for one at the
// root.
[[nodiscard]] QByteArray folderOf(const QByteArray &path);

// Whether the text holds bytes that were no character, kept as decodeFileName() keeps them.
[[nodiscard]] bool holdsUndecodedBytes(const QString &text);

} // namespace zanomi
