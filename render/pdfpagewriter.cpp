// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/pdfpagewriter.h"

#include <QDateTime>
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

// The document on its way to the device, its creation date replaced by a given time.
//
// Qt's PDF writer puts the document information first, as object 1, with the time of writing
// in local time: "/CreationDate (D:20260102030405Z)" or "(D:20260102120405+09'00')". The bytes
// up to the end of that object are held back, the date in them is replaced by the given time
// in UTC ("D:19700101000000Z", never longer than what Qt wrote), blanks fill the dictionary up
// to its old length, and from there on everything passes straight through. The cross-reference
// table, which counts bytes, stays true. A head without that date (a writer that puts it
// elsewhere) is no document of the given date, and the writer says it failed.
class DatedDevice : public QIODevice
{
public:
    DatedDevice(QIODevice &target, std::int64_t creationTime)
        : m_target(target)
        , m_date("D:"
                 + QDateTime::fromSecsSinceEpoch(creationTime, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                 + 'Z')
    {
        open(QIODevice::WriteOnly);
    }
    ~DatedDevice() override { QIODevice::close(); }

    // Whether the date was found and replaced.
    bool redated() const { return m_redated; }

    // Writes out what is still held back; false when the device refused it.
    bool release()
    {
        if (!m_holding)
            return true;
        m_holding = false;
        return m_target.write(m_head) == m_head.size();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 length) override
    {
        if (!m_holding)
            return m_target.write(data, length);
        m_head.append(data, length);
        const qsizetype end = m_head.indexOf("\nendobj");
        if (end < 0 && m_head.size() < kLongestHead)
            return length;
        if (end >= 0)
            redate(end);
        return release() ? length : -1;
    }

private:
    // The title is at most a line of text; a head this long means the layout is not Qt's.
    static constexpr qsizetype kLongestHead = 64 * 1024;

    void redate(qsizetype objectEnd)
    {
        static const QByteArray kKey = QByteArrayLiteral("/CreationDate (");
        const qsizetype key = m_head.indexOf(kKey);
        if (key < 0 || key > objectEnd)
            return;
        const qsizetype start = key + kKey.size();
        const qsizetype close = m_head.indexOf(')', start);
        if (close < 0 || close > objectEnd || close - start < m_date.size()
            || !m_head.mid(start, close - start).startsWith("D:"))
            return;
        const qsizetype padding = close - start - m_date.size();
        m_head.replace(start, close + 1 - start, m_date + ')' + QByteArray(padding, ' '));
        m_redated = true;
    }

    QIODevice &m_target;
    const QByteArray m_date;
    QByteArray m_head;
    bool m_holding = true;
    bool m_redated = false;
};

} // namespace

PdfPageWriter::PdfPageWriter(QIODevice &device, const QString &title, std::optional<std::int64_t> creationTime)
    : m_device(device)
    , m_dated(creationTime ? std::make_unique<DatedDevice>(device, *creationTime) : nullptr)
    , m_writer(std::make_unique<QPdfWriter>(m_dated ? m_dated.get() : &device))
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
    if (!m_painter->isActive() || !m_painter->end())
        return false;
    if (!m_dated)
        return true;
    auto &dated = static_cast<DatedDevice &>(*m_dated);
    return dated.release() && dated.redated();
}

} // namespace zanomi
