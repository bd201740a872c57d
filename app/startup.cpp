// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <QApplication>
#include <QIcon>

#include "files/localeencoding.h"
#include "render/pagecanvas.h"
#include "widgets/errorreport.h"
#include "widgets/firstframe.h"

namespace zanomi {

namespace {

struct HeldMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

std::vector<HeldMessage> g_heldMessages;

void writeToTerminal(const QString &text)
{
    const QByteArray bytes = LocaleEncoding::current().encode(text + u'\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void heldWhileConnecting(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_heldMessages.push_back({type, QString::fromUtf8(context.category), text});
        return;
    }
    // The one fatal error while the application object is made: no platform plug-in could
    // start, which on a desktop system means that no display answered.
    writeToTerminal(reportText(DisplayConnection::noDisplayMessage()));
    std::_Exit(1);
}

// The windows carry the same icon as the desktop menu entry, compiled into the program so
// that a run from the build tree shows it too. The PNGs are used rather than the drawing so
// that no SVG image plugin is needed at run time.
QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {ZANOMI_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icons/%1x%1/" ZANOMI_APP_ID ".png").arg(size), QSize(size, size));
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

DisplayConnection::DisplayConnection()
{
    g_heldMessages.clear();
    m_previous = qInstallMessageHandler(heldWhileConnecting);
}

DisplayConnection::~DisplayConnection()
{
    qInstallMessageHandler(m_previous);
    // Connected after all: whatever the toolkit noted goes where it would have gone.
    for (const HeldMessage &held : std::exchange(g_heldMessages, {})) {
        const QByteArray category = held.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
        if (m_previous)
            m_previous(held.type, context, held.text);
        else
            writeToTerminal(held.text);
    }
}

QString DisplayConnection::noDisplayMessage()
{
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() ? qEnvironmentVariable("DISPLAY")
                                                                              : qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString which = display.isEmpty() ? QStringLiteral("画面（ディスプレイ）が見つからないため")
                                            : QStringLiteral("画面（ディスプレイ %1）に接続できないため").arg(display);
    return which
        + QStringLiteral("、Zanomi のウィンドウを開けません。デスクトップの中で起動してください"
                         "（画面のないところでは、zanomi-pdf で問題用紙を PDF ファイルにできます）");
}

QString applicationId()
{
    return QStringLiteral(ZANOMI_APP_ID);
}

void refuseToStart(const QString &message)
{
    writeToTerminal(reportText(message));
    reportError(message);
}

void finishAfterFirstFrame(QWidget &window)
{
    afterFirstPaint(&window, [] {
        QApplication::setWindowIcon(applicationIcon());
        loadWorksheetFace();
    });
}

} // namespace zanomi
