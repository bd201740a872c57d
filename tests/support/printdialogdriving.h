// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Driving the program's print dialog as the teacher does: the printer or the file picked in
// its list, once the list is there.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QTest>
#include <QToolButton>

#include "preview/previewwindow.h"
#include "preview/printdialog.h"
#include "preview/printpreview.h"
#include "printersystem/printerchoice.h"
#include "printersystem/printersystemconnection.h"

namespace zanomi {

inline QComboBox *printerList(PrintDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("printers"));
}

// Waits, within the printer system's time limit and a margin, until the dialog listed the
// printers; false when it did not.
inline bool waitForPrinterList(PrintDialog &dialog)
{
    return QTest::qWaitFor([&] { return !dialog.listing(); }, 15000);
}

// Picks a destination in the list; false when the dialog does not offer it.
inline bool pickPrinter(PrintDialog &dialog, const QString &id)
{
    if (!waitForPrinterList(dialog))
        return false;
    QComboBox *printers = printerList(dialog);
    const int index = printers->findData(id);
    if (index < 0)
        return false;
    printers->setCurrentIndex(index);
    return true;
}

// Picks "PDF ファイルに出力", the list's last entry, with a file name.
inline void pickFile(PrintDialog &dialog, const QString &fileName)
{
    QComboBox *printers = printerList(dialog);
    printers->setCurrentIndex(printers->count() - 1);
    dialog.findChild<QLineEdit *>(QStringLiteral("filename"))->setText(fileName);
}

// Whether the printer system lists a destination, as the program lists them.
inline bool printerSystemLists(const QString &id)
{
    PrinterSystemConnection connection;
    const PrinterDestinations destinations = printerDestinations(connection);
    for (const PrinterDestination &destination : destinations.list) {
        if (destination.id == id)
            return true;
    }
    return false;
}

// Clicks the preview button and, in the preview, its print button once, the print dialog
// answered by `answer`; the drivers the test had are back afterwards.
inline void printOnceThroughTheDialog(QAbstractButton *previewButton, const PrintPreview::PrintDialogDriver &answer)
{
    const auto previousDialog = PrintPreview::setPrintDialogDriver(answer);
    const auto previousPreview = PrintPreview::setPreviewDriver([](PreviewWindow &window) {
        QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    });
    QTest::mouseClick(previewButton, Qt::LeftButton);
    PrintPreview::setPrintDialogDriver(previousDialog);
    PrintPreview::setPreviewDriver(previousPreview);
}

} // namespace zanomi
