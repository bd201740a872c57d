// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdfreadback.h"

#include <memory>

#include <poppler-qt6.h>

namespace zanomi {

namespace {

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
        result.push_back({word.text, QRectF(b.left() * kUnitsPerPoint, b.top() * kUnitsPerPoint,
                                            b.width() * kUnitsPerPoint, b.height() * kUnitsPerPoint)});
    }
    return result;
}

QString pdfPageText(const QString &path, int pageIndex)
{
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

} // namespace zanomi
