// Zanomi: polygon-puzzle worksheets for arithmetic lessons.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "errorreport.h"
#include "fmain.h"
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
    zanomi::ReportingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanomi"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zanomi"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.zanomi.Zanomi"));
    QApplication::setWindowIcon(applicationIcon());
    zanomi::installFontSubstitutions();

    // The program speaks Japanese throughout, so the toolkit's own dialogs (the print
    // dialog, the standard buttons) do too, whatever the desktop's language.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);

    zanomi::TForm1 form;
    form.show();
    return app.exec();
}
