// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The chosen pages as one PDF document (A4, 600 dpi, fonts embedded), drawn once in memory,
// and that document written to the file the print dialog names when it prints to a file.

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace zanomi {

class RecordedPage;

// The creation date the window's environment asks its print documents to carry
// (SOURCE_DATE_EPOCH, rules/creationtime.h): nothing where it is unset or empty; throws
// UserError for a value that is no date.
[[nodiscard]] std::optional<std::int64_t> printCreationTime();

// The pages as one PDF document in memory, drawn by a PdfPageWriter, with printCreationTime()
// as its creation date where that is set (render/pdfpagewriter.h). Throws UserError when the
// PDF cannot be made, or SOURCE_DATE_EPOCH is set to no time.
[[nodiscard]] QByteArray renderPdf(const std::vector<const RecordedPage *> &pages,
                                   const QString &title);

// Writes a PDF to a file, replacing it only once the whole document is on the disk; a name
// that stands for anything but a file (a folder, a device, a pipe) is refused and left as it
// is. Throws UserError, with the system's reason in Japanese, when the file cannot be written.
void savePdf(const QString &fileName, const QByteArray &pdf);

// Refuses, as savePdf() would, a name that stands for anything but a file, a link to one or a
// new file in a folder that takes one (a folder, a device, a pipe, a socket, a link that leads
// nowhere), without opening it. Throws UserError.
void checkPdfTarget(const QString &fileName);

} // namespace zanomi
