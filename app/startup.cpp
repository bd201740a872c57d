// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startup.h"

#include <QApplication>
#include <QIcon>

#include "render/pagecanvas.h"
#include "widgets/firstframe.h"

namespace zanomi {

namespace {

// The windows carry the same icon as the desktop menu entry, compiled into the program so
// that a run from the build tree shows it too. The PNGs are used rather than the drawing so
// that no SVG image plugin is needed at run time.
QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/io.github.zanomi.Zanomi.png").arg(size),
                     QSize(size, size));
    return icon;
}

void loadWorksheetFace()
{
    PageCanvas canvas;
    canvas.font.face = defaultCanvasFace();
    canvas.font.height = 80;
    (void)canvas.measure(QStringLiteral("問題No.0123456789（　）"));
}

} // namespace

void finishAfterFirstFrame(QWidget &window)
{
    afterFirstPaint(&window, [] {
        QApplication::setWindowIcon(applicationIcon());
        loadWorksheetFace();
    });
}

} // namespace zanomi
