// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/fontsetup.h"

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QStringList>

#include "render/sheet.h"

namespace zanomi {

FontConfigurationPreload::FontConfigurationPreload()
    : m_thread([] {
          // Fontconfig guards its current configuration itself; should the toolkit ask
          // first, one of the two loads is simply dropped.
          FcInit();
      })
{
}

FontConfigurationPreload::~FontConfigurationPreload()
{
    wait();
}

void FontConfigurationPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

QString missingFontProblem()
{
    // Characters of the worksheet's header, question lines, numbers and marks and of the
    // window's captions: a face with all of them shows Japanese text.
    static const QString kSample = QStringLiteral("問題No.（）連続任意合計頂点和積辺間指定数回使入正～０１２３４５６７８９"
                                                  "別解あり最小大値月日時刻分秒プレビュー閉じるアイウ、。");
    FcCharSet *needed = FcCharSetCreate();
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *asked = FcObjectSetBuild(FC_FAMILY, nullptr);
    bool found = false;
    if (needed && pattern && asked) {
        for (const char32_t c : kSample.toUcs4())
            FcCharSetAddChar(needed, c);
        FcPatternAddCharSet(pattern, FC_CHARSET, needed);
        // Listed are the faces whose characters include all of those asked for.
        if (FcFontSet *faces = FcFontList(nullptr, pattern, asked)) {
            found = faces->nfont > 0;
            FcFontSetDestroy(faces);
        }
    }
    if (asked)
        FcObjectSetDestroy(asked);
    if (pattern)
        FcPatternDestroy(pattern);
    if (needed)
        FcCharSetDestroy(needed);
    if (found)
        return {};
    return QStringLiteral("日本語を表示できるフォントが見つかりません。このままでは画面にも問題用紙にも文字が出ません。"
                          "IPA ゴシック（Debian のパッケージ fonts-ipafont-gothic）を入れてから、もう一度始めてください");
}

void installFontSubstitutions()
{
    // The page face is fixed-pitch like the Windows original; the window face is the
    // proportional cut so that captions keep their natural widths.
    QFont::insertSubstitutions(worksheetFace(),
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    QFont::insertSubstitutions(windowFace(),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

} // namespace zanomi
