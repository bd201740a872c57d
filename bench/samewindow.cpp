// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The second yardstick for start-up: the same settings window, shown by a bare Qt Widgets
// program without the program's own start-up around it (no font configuration read ahead, no
// check for a Japanese face, no translations, no error report). What Zanomi takes beyond this
// to its first frame is what its start-up costs.
#include <QApplication>

#include "app/fmain.h"
#include "render/fontsetup.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zanomi::installFontSubstitutions();
    zanomi::TForm1 form;
    form.show();
    return app.exec();
}
