#include "fontsetup.h"

#include <QFont>
#include <QStringList>

namespace zanomi {

void installFontSubstitutions()
{
    // The page face is fixed-pitch like the Windows original; the window face is the
    // proportional cut so that captions keep their natural widths.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"),
                               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

} // namespace zanomi
