// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/pdfpagewriter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "render/pagecanvas.h"
#include "render/sheet.h"

namespace zanomi {

namespace {

constexpr int kPdfResolution = 600;

} // namespace

PdfPageWriter::PdfPageWriter(QIODevice &device, const QString &title)
    : m_writer(std::make_unique<QPdfWriter>(&device))
{
    m_writer->setResolution(kPdfResolution);
    m_writer->setCreator(QStringLiteral("Zanomi"));
    m_writer->setTitle(title);
    // Pages are laid out from the sheet's corner; margins would shift them.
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
    m_painter = std::make_unique<QPainter>();
    return m_painter->begin(m_writer.get());
}

void PdfPageWriter::addPage(const RecordedPage &page)
{
    Q_ASSERT(m_painter && m_painter->isActive());
    if (m_pageCount > 0)
        m_writer->newPage();
    ++m_pageCount;
    const double scale = kPdfResolution / kUnitsPerInch;
    m_painter->save();
    m_painter->scale(scale, scale);
    page.replay(*m_painter);
    m_painter->restore();
}

bool PdfPageWriter::finish()
{
    return m_painter && m_painter->isActive() && m_painter->end();
}

} // namespace zanomi
