// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reads a printed PDF back, so tests can check what actually reached the paper: which words
// are on which page and where. Positions are in points (1/72 inch) from the page's top-left
// corner, x to the right, y downward, the same orientation as the page surface.
//
// Words are what the PDF's text layer yields, split at spaces: a run of Japanese text
// without spaces comes back as one word.

#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "render/sheet.h"

namespace zanomi {

// Page units (a tenth of a millimetre) per point (1/72 inch).
inline constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;

struct PdfText
{
    QString text;
    QRectF box; // points from the page's top-left corner
};

// Every word of every page, pages in order, words in reading order. Empty when the file is
// missing or is no readable PDF.
std::vector<std::vector<PdfText>> readPdfTexts(const QString &path);

// The same words, their boxes in page units instead of points.
std::vector<PdfText> inPageUnits(const std::vector<PdfText> &words);

// The whole text of one page (0-based), words joined by spaces and lines by newlines; empty
// when there is no such page.
QString pdfPageText(const QString &path, int pageIndex);

// Number of pages; -1 when the file is missing or is no readable PDF.
int pdfPageCount(const QString &path);

// Size of one page (0-based) in points; invalid when there is no such page.
QSizeF pdfPageSize(const QString &path, int pageIndex);

// The creation date in the document information of a PDF held in memory; invalid when it has
// none or is no readable PDF.
QDateTime pdfCreationDate(const QByteArray &pdf);

// What is wrong with the cross-reference table of a PDF: an entry that does not point at the
// start of its object, or a startxref that does not point at the table. Empty when every
// offset holds. (Poppler mends a broken table silently, so reading a file back proves nothing
// about it.)
QString pdfCrossReferenceProblem(const QByteArray &pdf);

} // namespace zanomi
