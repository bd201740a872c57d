// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Small helpers every kind of test may use (Qt Core only).

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>
#include <utility>

#include <QString>

// Failures name texts as text, not as a row of bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace zanomi {

// Undoes whatever a test replaced (a driver, a hook, a queue), however the test ends.
class Restore
{
public:
    explicit Restore(std::function<void()> undo) : m_undo(std::move(undo)) {}
    ~Restore() { m_undo(); }
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    std::function<void()> m_undo;
};

// Looks at a condition every few milliseconds until it holds or the bound has passed; true
// when it held. For what a test cannot be told of and can only look at: another process's
// files and state, a pipe's fill, the scheduler's stored jobs.
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// ---- What the teacher reads ----------------------------------------------------------------

// The caption of the preview window, which is also the name of every print job it sends.
inline const QString kPreviewTitle = QStringLiteral("印刷プレビュー[Norvane]");

// The date line of the header, for the pupil to fill in.
inline const QString kDateLine =
    QStringLiteral("月\u3000\u3000日\u3000（\u3000\u3000）\u3000\u3000分\u3000\u3000秒");

} // namespace zanomi
