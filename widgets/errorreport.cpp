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

// The text with a break opportunity (a zero-width space) in every run of more than 60
// characters without one, so that a long word from elsewhere (a path, a printer system's
// message) wraps inside the box instead of widening it beyond the screen.
QString breakableText(const QString &text)
{
    constexpr int kLongestRun = 60;
    QString broken;
    broken.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestRun) {
            broken += QChar(0x200B);
            run = 1;
        }
        broken += c;
    }
    return broken;
}

void showMessageBox(const QString &text, QMessageBox::Icon icon = QMessageBox::Critical)
{
    QString caption = QApplication::applicationDisplayName();
    if (caption.isEmpty())
        caption = QStringLiteral("Zanomi");
    QMessageBox box(icon, caption, breakableText(text), QMessageBox::Ok, QApplication::activeWindow());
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

void reportInformation(const QString &message)
{
    const QString text = reportText(message);
    if (currentReporter())
        currentReporter()(text);
    else
        showMessageBox(text, QMessageBox::Information);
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
