// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The print dialog: which printer (or a PDF file), which pages, how many copies.
//
// It offers the printers of the printer system as the program lists them (printersystem/),
// the program's printer selected, each with its state where it is stopped or takes no jobs,
// and "PDF ファイルに出力" last. Whatever the printer system does, the dialog answers at once:
// the list and the page of a printer picked in it are asked for on threads of their own,
// within the printer system's time limit, and the dialog says meanwhile that it is asking.
// The print button takes a printer only once its page is known (pressed before then, the
// dialog says it waits and prints as soon as the page is there); a printer system that stays
// silent or refuses is told in the dialog, and the printer is not taken. Cancel changes
// nothing: the dialog only tells what was chosen, and its caller takes it.
//
// The child widgets carry object names ("printers", "filename", "printAll", "printRange",
// "from", "to", "copies", "printerState") by which tests and the screen reader's tree find them.

#include <exception>
#include <map>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDialog>
#include <QString>

#include "preview/printchoices.h"
#include "printersystem/printerchoice.h"
#include "printersystem/printerpage.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zanomi {

class PrinterSystemTasks;

// Where printed pages go: the program's printer (with the copies, and the sides as CUPS names
// them), or a PDF file.
struct PrintOutput
{
    std::optional<QString> file;
    int copies = 1;
    QByteArray sides = "one-sided";
};

class PrintDialog : public QDialog
{
    Q_OBJECT

public:
    struct Setup
    {
        // The program's printer ("queue" or "queue/instance"); empty without one.
        QString printer;
        int pageCount = 1;
        int pageOnView = 1;
        // Where the last print went to a file: the dialog opens on it.
        std::optional<QString> lastFile;
    };

    // What was chosen once the dialog was accepted.
    struct Choice
    {
        // The printer picked, when it is not the program's printer, with its page.
        std::optional<PrinterPage::Chosen> otherPrinter;
        PageChoice pages;
        PrintOutput output;
    };

    PrintDialog(const Setup &setup, QWidget *parent = nullptr);
    ~PrintDialog() override;

    Choice choice() const;

    // The printer selected now, as a destination id; empty for the file, or for nothing.
    QString selectedPrinter() const;
    bool fileSelected() const;
    // Whether a printer's page is still being asked for; whether the printers are.
    bool asking() const;
    bool listing() const { return m_listing; }
    // Whether the print button was pressed and the dialog waits for a printer's page to print.
    bool acceptPending() const { return m_acceptPending; }

    void accept() override;
    void reject() override;

    // Why the dialog closed as cancelled although the print button was pressed (a file name
    // that is refused); null otherwise.
    const std::exception_ptr &refusal() const { return m_refusal; }

private:
    // The printers as listed, and what the teacher is told where the listing was refused.
    struct Listing
    {
        PrinterDestinations destinations;
        QString refusal;
    };
    void listPrinters(const Listing &listing);
    void selectionChanged();
    void measured(const QString &id, PrinterPage::Chosen chosen);
    void showState();
    void updateButtons();
    void browse();

    class PrinterList;

    Setup m_setup;
    QComboBox *m_printers = nullptr;
    PrinterList *m_printerList = nullptr;
    QLabel *m_state = nullptr;
    QLineEdit *m_file = nullptr;
    QPushButton *m_browse = nullptr;
    QRadioButton *m_all = nullptr;
    QRadioButton *m_range = nullptr;
    QSpinBox *m_from = nullptr;
    QSpinBox *m_to = nullptr;
    QSpinBox *m_copies = nullptr;
    QRadioButton *m_oneSided = nullptr;
    QRadioButton *m_longEdge = nullptr;
    QRadioButton *m_shortEdge = nullptr;
    QDialogButtonBox *m_buttons = nullptr;

    // The listing is still being asked for; what it said when it failed.
    bool m_listing = false;
    QString m_listingProblem;
    // The state of each queue, as the listing gave it.
    std::map<QString, PrinterDestination> m_states;
    // The page of each printer picked, once asked for (the program's printer needs none).
    std::map<QString, std::optional<PrinterPage::Chosen>> m_pages;
    bool m_acceptPending = false;
    // The teacher picked an entry of the list (the listing then changes no selection).
    bool m_picked = false;
    std::exception_ptr m_refusal;
    std::unique_ptr<PrinterSystemTasks> m_tasks;
};

} // namespace zanomi
