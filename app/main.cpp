// Zanomi: polygon-puzzle worksheets for arithmetic lessons.
#include <QApplication>

#include "errorreport.h"
#include "fmain.h"
#include "fontsetup.h"

int main(int argc, char **argv)
{
    zanomi::ReportingApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zanomi"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zanomi"));
    zanomi::installFontSubstitutions();

    zanomi::TForm1 form;
    form.show();
    return app.exec();
}
