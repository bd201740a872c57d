// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdfreadback.h"

#include <memory>

#include <poppler-qt6.h>

namespace zanomi {

namespace {

// The gate for the functions here that take a path: a file that won't load and one still locked
// behind a password both come back as null, so callers have one failure to test for. The caller
// owns the document and must keep it alive while it uses any page.
std::unique_ptr<Poppler::Document> openPdf(const QString &path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

// A page lives only as long as its document, so the document is handed to the reader
// together with it.
template<typename Reader>
auto readPage(const QString &path, int pageIndex, Reader &&reader) -> decltype(reader(std::declval<Poppler::Page &>()))
{
    const std::unique_ptr<Poppler::Document> document = openPdf(path);
    // An index out of range, like a file that won't open, gives the default value of whatever the
    // reader returns: an empty QString for the text, an invalid QSizeF for the size.
    if (!document || pageIndex < 0 || pageIndex >= document->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> page = document->page(pageIndex);
    if (!page)
        return {};
    return reader(*page);
}

} // namespace

std::vector<std::vector<PdfText>> readPdfTexts(const QString &path)
{
    std::vector<std::vector<PdfText>> pages;
    const std::unique_ptr<Poppler::Document> document = openPdf(path);
    if (!document)
        return pages;
    for (int index = 0; index < document->numPages(); ++index) {
        std::vector<PdfText> words;
        if (const std::unique_ptr<Poppler::Page> page = document->page(index)) {
            // Poppler's page coordinates are already points with y growing downward.
            for (const std::unique_ptr<Poppler::TextBox> &box : page->textList())
                words.push_back({box->text(), box->boundingBox()});
        }
        // Added even when the page could not be loaded, so that an entry's position stays its
        // 0-based page number.
        pages.push_back(std::move(words));
    }
    return pages;
}

std::vector<PdfText> inPageUnits(const std::vector<PdfText> &words)
{
    std::vector<PdfText> result;
    result.reserve(words.size());
    for (const PdfText &word : words) {
        const QRectF &b = word.box;
        // Position and size scale by the same factor, with no offset or flip, because both systems
        // start at the top-left corner with y downward.
        result.push_back({word.text, QRectF(b.left() * kUnitsPerPoint, b.top() * kUnitsPerPoint,
                                            b.width() * kUnitsPerPoint, b.height() * kUnitsPerPoint)});
    }
    return result;
}

QString pdfPageText(const QString &path, int pageIndex)
{
    // A null rectangle asks Poppler for the text of the whole page.
    return readPage(path, pageIndex, [](Poppler::Page &page) { return page.text(QRectF()); });
}

int pdfPageCount(const QString &path)
{
    const std::unique_ptr<Poppler::Document> document = openPdf(path);
    return document ? document->numPages() : -1;
}

QSizeF pdfPageSize(const QString &path, int pageIndex)
{
    return readPage(path, pageIndex, [](Poppler::Page &page) { return page.pageSizeF(); });
}

QDateTime pdfCreationDate(const QByteArray &pdf)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked())
        return {};
    return document->creationDate();
}

QString pdfCrossReferenceProblem(const QByteArray &pdf)
{
    // A PDF updated by appending holds several of these keywords; the last one is in force.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return QStringLiteral("no startxref");
    bool ok = false;
    // The keyword is nine characters long, so adding 10 also steps over its line end; otherwise
    // the search would stop there and not after the number.
    const qsizetype lineEnd = pdf.indexOf('\n', startxref + 10);
    const qsizetype table = pdf.mid(startxref + 10, lineEnd - startxref - 10).trimmed().toLongLong(&ok);
    if (!ok || !pdf.mid(table).startsWith("xref"))
        return QStringLiteral("startxref does not point at the table");
    qsizetype at = pdf.indexOf('\n', table) + 1;
    int checked = 0;
    for (;;) {
        // A subsection: its first object number and its count, then 20-byte entries.
        const qsizetype end = pdf.indexOf('\n', at);
        const QList<QByteArray> head = pdf.mid(at, end - at).trimmed().split(' ');
        bool firstOk = false;
        bool countOk = false;
        const int first = head.size() == 2 ? head[0].toInt(&firstOk) : 0;
        const int count = head.size() == 2 ? head[1].toInt(&countOk) : 0;
        // The table has no end mark of its own: the "trailer" line after it is one word, not two
        // numbers, and so ends the loop.
        if (!firstOk || !countOk)
            break;
        at = end + 1;
        // After a heading "0 6" the six entries move the position on by 120 bytes, to the next
        // heading or the trailer.
        for (int i = 0; i < count; ++i, at += 20) {
            const QByteArray entry = pdf.mid(at, 20);
            if (entry.size() != 20)
                return QStringLiteral("table cut short");
            // Ten offset digits, a space, five generation digits and a space put the type letter
            // at index 17. Free entries have no object to point at.
            if (entry[17] != 'n')
                continue;
            const qsizetype offset = entry.left(10).toLongLong();
            // Entries carry no object number; it follows from their place. Under the heading "3
            // 2", the second entry must point at "4 0 obj".
            const QByteArray object = QByteArray::number(first + i) + " 0 obj";
            if (!pdf.mid(offset, object.size()).startsWith(object))
                return QStringLiteral("object %1 is not at %2").arg(first + i).arg(offset);
            ++checked;
        }
    }
    // Without this, a table whose first heading can't be read would pass as correct.
    if (checked == 0)
        return QStringLiteral("no object in the table");
    return {};
}

} // namespace zanomi
