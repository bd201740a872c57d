// Zanomi: polygon-puzzle worksheets for arithmetic lessons.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "errorreport.h"
#include "fmain.h"
#include "firstframe.h"
#include "fontsetup.h"

namespace {

// The windows carry the same icon as the desktop menu entry, compiled in so that a run from
// the build tree shows it too. The PNGs are used rather than the drawing so that no SVG
// image plugin is needed at run time.
QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/io.github.zanomi.Zanomi.png").arg(size),
                     QSize(size, size));
    return icon;
}

} // namespace

int main(int argc, char **argv)
{
    zanomi::FontConfigurationPreload fonts;
    zanomi::ReportingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanomi"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zanomi"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.zanomi.Zanomi"));
    zanomi::installFontSubstitutions();

    // The program speaks Japanese throughout, so the toolkit's own dialogs (the print
    // dialog, the standard buttons) do too, whatever the desktop's language.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);

    fonts.wait();
    zanomi::TForm1 form;
    form.show();
    // The icon's images are read once the window is on the screen: decoding them first
    // would hold up the first frame, and the window manager takes the icon at any time.
    zanomi::afterFirstPaint(&form, [] { QApplication::setWindowIcon(applicationIcon()); });
    return app.exec();
}
