// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The worksheet asks for "ＭＳ ゴシック" and the window for "Tahoma"; neither is on a Linux
// desktop. Both names are mapped onto the installed IPA Gothic faces, so every Japanese text
// shows real glyphs in the window, the preview and on paper.

#include <thread>

#include <QString>

namespace zanomi {

// The face the settings window asks for; the worksheet's is worksheetFace() (render/sheet.h).
inline QString windowFace()
{
    return QStringLiteral("Tahoma");
}

void installFontSubstitutions();

// The message refusing to start when no installed face can show the Japanese of the window
// and the worksheet (no face at all, as with an empty font configuration, or none with
// Japanese glyphs): every text would come out as empty boxes. Empty when such a face is
// there, the one the worksheet asks for (IPA Gothic) or another the toolkit falls back on.
// Asks the font configuration, so it comes after FontConfigurationPreload::wait().
[[nodiscard]] QString missingFontProblem();

// Reading the system's font configuration (a few dozen XML files and the font caches) is the
// largest single cost before the first frame, and the window cannot show a caption without
// it. Started first thing in main(), it runs on a second thread while the application
// connects to the display; the toolkit then finds the configuration already loaded.
// Waits for the thread when it goes out of scope, so it outlives nothing it touches.
class FontConfigurationPreload
{
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload();
    FontConfigurationPreload(const FontConfigurationPreload &) = delete;
    FontConfigurationPreload &operator=(const FontConfigurationPreload &) = delete;

    // Blocks until the configuration is loaded.
    void wait();

private:
    std::thread m_thread;
};

} // namespace zanomi
