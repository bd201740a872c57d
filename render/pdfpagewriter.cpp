// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/pdfpagewriter.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "render/pagecanvas.h"
#include "render/pageplacement.h"
#include "render/sheet.h"

namespace zanomi {

namespace {

constexpr int kPdfResolution = 600;

// The paper of a page in tenths of a millimetre as a page size: a standard one where it is one
// (A4, Letter), else a size of its own.
QPageSize pageSizeOf(const QSize &paper)
{
    if (PaperFrame{paper, {}}.isSheet())
        return QPageSize(QPageSize::A4);
    return QPageSize(QSizeF(paper) / 10.0, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

} // namespace

PdfPageWriter::PdfPageWriter(QIODevice &device, const QString &title)
    : m_device(device), m_writer(std::make_unique<QPdfWriter>(&device))
{
    m_writer->setResolution(kPdfResolution);
    m_writer->setCreator(QStringLiteral("Zanomi"));
    m_writer->setTitle(title);
    // Pages are laid out from the paper's corner; margins would shift them.
    m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0)));
}

PdfPageWriter::~PdfPageWriter()
{
    // A writer given up half-way still ends its painter before the QPdfWriter goes; the
    // caller throws away what was written.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

bool PdfPageWriter::begin()
{
    // Whether the device takes a PDF at all is known at once; the painter starts with the
    // first page, on that page's paper.
    m_failed = !m_device.isWritable();
    return !m_failed;
}

bool PdfPageWriter::startPainting(const QSize &paper)
{
    m_writer->setPageSize(pageSizeOf(paper));
    m_paper = paper;
    m_painter = std::make_unique<QPainter>();
    m_failed = !m_painter->begin(m_writer.get());
    return !m_failed;
}

void PdfPageWriter::addPage(const RecordedPage &page)
{
    if (m_failed)
        return;
    const QSize paper = page.placement().frame.paper;
    if (!m_painter) {
        if (!startPainting(paper))
            return;
    } else {
        if (paper != m_paper) {
            m_writer->setPageSize(pageSizeOf(paper));
            m_paper = paper;
        }
        m_writer->newPage();
    }
    ++m_pageCount;
    const double scale = kPdfResolution / kUnitsPerInch;
    m_painter->save();
    m_painter->scale(scale, scale);
    page.replay(*m_painter);
    m_painter->restore();
}

bool PdfPageWriter::finish()
{
    if (m_failed)
        return false;
    // A document without pages is still a document: one blank A4 page.
    if (!m_painter && !startPainting(QSize(kSheetWidth, kSheetHeight)))
        return false;
    return m_painter->isActive() && m_painter->end();
}

} // namespace zanomi
