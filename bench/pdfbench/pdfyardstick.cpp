// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick for zanomi-pdf's timing: a bare Qt program that writes A4 pages much like a
// worksheet's (a header of Japanese text, six triangles with white circles on their corners
// and numbers beside their edges, every second page with numbers in the circles) with
// QPdfWriter at 600 dpi, and nothing else: no settings, no generator, no recording.
//   pdfyardstick <pages> <file.pdf>
#include <cstdio>
#include <cstdlib>

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int kResolution = 600;
constexpr double kUnitsPerInch = 254.0; // tenths of a millimetre

QFont pageFont(int cellHeight)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(cellHeight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void drawPage(QPainter &painter, int page)
{
    painter.setFont(pageFont(30));
    painter.drawText(QPointF(100, 80), QStringLiteral("問題No.%1").arg(page / 2 + 1));
    painter.setFont(pageFont(80));
    painter.drawText(QPointF(1000, 170), QStringLiteral("（　　　　　　　　　　　）"));
    painter.setFont(pageFont(60));
    painter.drawText(QPointF(100, 270), QStringLiteral("　連続した３つの数を１回ずつ使って、頂点の和がそれぞれの辺の間の"));
    painter.drawText(QPointF(100, 340), QStringLiteral("指定された数になるように入れなさい。(数は1～12のどれか)"));

    const QPoint centres[] = {{600, 800}, {1500, 800}, {600, 1650}, {1500, 1650}, {600, 2500}, {1500, 2500}};
    for (int slot = 0; slot < 6; ++slot) {
        const QPoint c = centres[slot];
        const QPoint corners[] = {c + QPoint(0, -300), c + QPoint(-259, 150), c + QPoint(259, 150)};
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(corners, 3);
        painter.setBrush(Qt::white);
        for (const QPoint &corner : corners)
            painter.drawEllipse(QRect(corner - QPoint(80, 80), QSize(160, 160)));
        painter.setFont(pageFont(60));
        const int first = slot * 2 + page % 7;
        painter.drawText(QPointF(c.x() + 130, c.y() - 80), QString::number(2 * first + 1));
        painter.drawText(QPointF(c.x() - 230, c.y() - 80), QString::number(2 * first + 3));
        painter.drawText(QPointF(c.x() - 20, c.y() + 210), QString::number(2 * first + 2));
        if (page % 2 == 1) {
            painter.setFont(pageFont(80));
            for (int k = 0; k < 3; ++k)
                painter.drawText(QPointF(corners[k].x() - 20, corners[k].y() + 25),
                                 QString::number(first + k));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: pdfyardstick <pages> <file.pdf>\n");
        return 2;
    }
    const int pages = std::atoi(argv[1]);

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setResolution(kResolution);
    writer.setTitle(QStringLiteral("yardstick"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        return 1;
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = kResolution / kUnitsPerInch;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        drawPage(painter, page);
        painter.restore();
    }
    return painter.end() ? 0 : 1;
}
