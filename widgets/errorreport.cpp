// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/errorreport.h"

#include <QApplication>
#include <QMessageBox>

namespace zanomi {

namespace {

ErrorReporter &currentReporter()
{
    static ErrorReporter reporter;
    return reporter;
}

void showMessageBox(const QString &text)
{
    QString caption = QApplication::applicationDisplayName();
    if (caption.isEmpty())
        caption = QStringLiteral("Zanomi");
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    ErrorReporter previous = std::move(currentReporter());
    currentReporter() = std::move(reporter);
    return previous;
}

void reportError(const QString &message)
{
    const QString text = reportText(message);
    if (currentReporter())
        currentReporter()(text);
    else
        showMessageBox(text);
}

void reportCurrentException()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        reportError(QStringLiteral("メモリが不足しています"));
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        reportError(QStringLiteral("予期しないエラーが発生しました"));
    }
}

} // namespace zanomi
