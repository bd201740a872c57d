// Zanomi: polygon-puzzle worksheets for arithmetic lessons.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "errorreport.h"
#include "fmain.h"
#include "fontsetup.h"

int main(int argc, char **argv)
{
    zanomi::ReportingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanomi"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zanomi"));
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
