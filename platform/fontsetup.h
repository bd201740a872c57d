#pragma once
// The worksheet asks for "ＭＳ ゴシック" and the window for "Tahoma"; neither is on a Linux
// desktop. Both names are mapped onto the installed IPA Gothic faces, so every Japanese text
// shows real glyphs in the window, the preview and on paper.

namespace zanomi {

void installFontSubstitutions();

} // namespace zanomi
