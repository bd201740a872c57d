// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/fontsetup.h"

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
