// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Recorded pages into a PDF document.

#include <cstdint>
#include <memory>
#include <optional>

#include <QSize>
#include <QString>

class QIODevice;
class QPainter;
class QPdfWriter;

namespace zanomi {

class RecordedPage;

// Draws recorded pages into a PDF as they come, straight onto an open device: each page on
// its paper (A4 portrait unless its placement names another), 600 dpi, drawn from the paper's
// corner, fonts embedded, the title in the document information. A page is written out when
// the next one starts, so a document of any length takes the memory of one page; that lets a
// long batch go straight to a file.
//
// The document information says when the document was made: the time of writing, or, given a
// creation time (seconds since the epoch, up to 9999-12-31 23:59:59 UTC), that time in UTC, so
// that the same pages give the same bytes whenever they are written. The writer reads nothing
// of the process's environment: each program reads the date it is asked for where it meets its
// environment and hands it over.
//
// The writer never opens, closes or commits the device; a caller writing a file decides from
// finish() whether the file is kept.
class PdfPageWriter
{
public:
    PdfPageWriter(QIODevice &device, const QString &title,
                  std::optional<std::int64_t> creationTime = std::nullopt);
    ~PdfPageWriter();
    PdfPageWriter(const PdfPageWriter &) = delete;
    PdfPageWriter &operator=(const PdfPageWriter &) = delete;

    // Starts the document; false when no PDF can be written to the device.
    [[nodiscard]] bool begin();
    void addPage(const RecordedPage &page);
    // Writes the end of the document; false when it could not be completed, or could not
    // carry the creation time it was given.
    [[nodiscard]] bool finish();
    int pageCount() const { return m_pageCount; }

private:
    // Paints the first page on the paper it asks for: the first page's size is fixed once
    // painting starts.
    bool startPainting(const QSize &paper);

    QIODevice &m_device;
    // Between the QPdfWriter and the device where a creation time is given.
    std::unique_ptr<QIODevice> m_dated;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QSize m_paper;
    bool m_failed = false;
    int m_pageCount = 0;
};

} // namespace zanomi
