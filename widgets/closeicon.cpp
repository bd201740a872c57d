// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/closeicon.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace zanomi {

namespace {

// Paints a red cross on a transparent square at three fixed sizes and gathers the pixmaps in one
// icon, so that Qt has a drawing made for each size.
QPixmap crossPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = size / 7.0;
    // Round caps reach half a stroke past the line ends; at size 16 that is about 1.14, well
    // within the inset of 3.52.
    const qreal inset = size * 0.22;
    painter.setPen(QPen(QColor(0xb0, 0x1c, 0x1c), stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(inset, inset), QPointF(size - inset, size - inset));
    painter.drawLine(QPointF(size - inset, inset), QPointF(inset, size - inset));
    return pixmap;
}

} // namespace

QIcon closeButtonIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32})
        icon.addPixmap(crossPixmap(size));
    return icon;
}

} // namespace zanomi
