// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one rule for control characters in a line of text that ends up on the sheet (a
// question line, a range text in line 2), for the window and the command alike.
//
// A control character prints as a box or as nothing, and a terminal's escape sequences would
// leave their letters behind; text pasted from elsewhere often brings tabs and line breaks.
// So a line keeps none: each tab and each line break (a CR LF pair counting as one) becomes
// a half-width blank, which is what it separated on the page it came from, and every other
// control character is left out. The settings window applies the rule as text comes into a
// question field, so the field shows what will be printed; zanomi-pdf applies it to the lines
// it is given; line 2 applies it to the range texts it shows.

#include <QString>
#include <QStringView>

namespace zanomi {

// The text as one printable line.
[[nodiscard]] QString lineText(QStringView text);

// Words from elsewhere shown to the teacher (a printer's state message) as one printable line:
// as lineText(), and a terminal's control sequence goes whole, not only its first character.
// A sequence is ESC or a C1 control and what belongs to it: CSI ("ESC [ 31 m") its parameters
// up to its final character, a string (OSC "ESC ] 0;title", DCS, SOS, PM, APC) everything up to
// its terminator (BEL, ST or "ESC \"; without one only the introducer goes), any other escape
// its intermediate characters and its final one.
[[nodiscard]] QString messageLineText(QStringView text);

} // namespace zanomi
