// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/printdialog.h"

#include <algorithm>

#include <QAbstractListModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "preview/pdfdocument.h"
#include "printersystem/printersystemconnection.h"
#include "printersystem/printersystemtask.h"
#include "rules/usererror.h"

namespace zanomi {

namespace {

// Runs the print dialog: it offers the printers and a PDF file as targets, with page range, copies
// and sides, and gives the result through choice(). The list of printers and the page of each
// other printer picked are asked for through m_tasks; the answers arrive in listPrinters() and
// measured(). m_pages is the shared record: an entry without a value is a page still awaited, one
// with a value is the answer, good or bad. A change of selection goes through selectionChanged(),
// which asks if needed and then refreshes the message and the print button. accept() closes the
// dialog, stays put, or waits for measured() to call it again.
const QString kToFile = QStringLiteral("PDF ファイルに出力");
// The id and the file mark travel in roles of their own, so the selection is never worked out from
// the text shown, which may carry a state word.
constexpr int kIdRole = Qt::UserRole;
constexpr int kFileRole = Qt::UserRole + 1;
constexpr int kMostCopies = 99;

// What the list says beside a queue's name, where its state matters to the teacher.
QString stateWord(const PrinterDestination &queue)
{
    // Tested first, so a queue that is both closed to jobs and stopped is shown as closed to jobs.
    if (!queue.acceptingJobs)
        return QStringLiteral("受付停止中");
    if (queue.stopped)
        return QStringLiteral("一時停止中");
    return {};
}

// Keeps the order of tests in stateWord(), so the word in the list and the sentence below it speak
// of the same state.
QString stateSentence(const PrinterDestination &queue)
{
    if (!queue.acceptingJobs)
        return QStringLiteral("このプリンタは今、印刷を受け付けていません。印刷すると、印刷システムがその理由を知らせます。");
    if (queue.stopped)
        return QStringLiteral("このプリンタは一時停止中です。印刷したものは、プリンタが再開されるまでキューで待ちます。");
    return {};
}

// A paused queue "Office" becomes "Office（一時停止中）". Both values go into one arg() call, so a "%2"
// within a queue's id is not taken for the second placeholder.
QString itemText(const QString &id, const QString &state)
{
    return state.isEmpty() ? id : QStringLiteral("%1（%2）").arg(id, state);
}

} // namespace

// The entries of the printer list: the printers, a separator, and the file last. A scheduler
// may list tens of thousands of printers, so the list is handed over whole, and nothing
// measures its rows one by one.
class PrintDialog::PrinterList : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    struct Entry
    {
        QString text;
        QString id;
    };

    // The printers; the separator and the file follow.
    void setPrinters(std::vector<Entry> printers)
    {
        // A reset makes the combo box's old index worthless, so whoever calls this sets the
        // current index again afterwards.
        beginResetModel();
        m_printers = std::move(printers);
        endResetModel();
    }

    // With three printers in rows 0 to 2, the separator is row 3, the file row 4, and rowCount()
    // gives 5. With no printers the file is row 1.
    int fileRow() const { return int(m_printers.size()) + 1; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: only the root has rows, the two extra ones being the separator and the
        // file.
        return parent.isValid() ? 0 : int(m_printers.size()) + 2;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = index.row();
        if (row < int(m_printers.size())) {
            const Entry &entry = m_printers[size_t(row)];
            if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
                return entry.text;
            if (role == kIdRole)
                return entry.id;
            return {};
        }
        if (row == fileRow()) {
            if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
                return kToFile;
            if (role == kFileRole)
                return true;
            // The file has no id, so selectedPrinter() is empty for it just as when nothing is
            // selected; fileSelected() tells the two apart.
            return {};
        }
        // The separator, drawn as a line by the list's delegate.
        if (role == Qt::AccessibleDescriptionRole)
            return QStringLiteral("separator");
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Without flags the separator can be neither highlighted nor chosen, by mouse or by keys.
        if (index.row() == fileRow() - 1)
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    }

private:
    std::vector<Entry> m_printers;
};

// The order matters: the widgets are preset before their signals are connected, so filling them in
// does not count as a choice, and the list of printers is asked for last, when everything its
// answer touches exists.
PrintDialog::PrintDialog(const Setup &setup, QWidget *parent)
    : QDialog(parent), m_setup(setup), m_tasks(std::make_unique<PrinterSystemTasks>(this))
{
    setWindowTitle(QStringLiteral("印刷"));
    // At least 1 even for an empty document, since std::clamp and the page boxes need an upper
    // bound that is not below 1. A page count of 0 gives count 1 and onView 1.
    const int count = std::max(setup.pageCount, 1);
    const int onView = std::clamp(setup.pageOnView, 1, count);

    // The printer, its state, and the file.
    m_printers = new QComboBox(this);
    m_printers->setObjectName(QStringLiteral("printers"));
    m_printers->setAccessibleName(QStringLiteral("プリンタ"));
    m_printerList = new PrinterList(m_printers);
    m_printers->setModel(m_printerList);
    // Sized for a name, not by measuring every printer listed.
    m_printers->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_printers->setMinimumContentsLength(28);
    if (auto *view = qobject_cast<QListView *>(m_printers->view()))
        view->setUniformItemSizes(true);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("printerState"));
    m_state->setWordWrap(true);
    // The label also shows refusal messages from elsewhere; as plain text, characters such as "<"
    // in them appear as they are.
    m_state->setTextFormat(Qt::PlainText);
    m_file = new QLineEdit(setup.lastFile.value_or(QDir::home().filePath(QStringLiteral("問題.pdf"))), this);
    m_file->setObjectName(QStringLiteral("filename"));
    m_file->setAccessibleName(QStringLiteral("ファイル名"));
    m_browse = new QPushButton(QStringLiteral("参照(&B)..."), this);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_browse->setAccessibleName(QStringLiteral("ファイルを選ぶ"));

    auto *printerBox = new QGroupBox(QStringLiteral("プリンタ"), this);
    auto *printerForm = new QFormLayout(printerBox);
    auto *nameLabel = new QLabel(QStringLiteral("名前(&N):"), printerBox);
    nameLabel->setBuddy(m_printers);
    printerForm->addRow(nameLabel, m_printers);
    printerForm->addRow(QString(), m_state);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto *fileLabel = new QLabel(QStringLiteral("ファイル名(&F):"), printerBox);
    fileLabel->setBuddy(m_file);
    printerForm->addRow(fileLabel, fileRow);

    // The pages: all first, or from and to, preset to the page on view.
    auto *pagesBox = new QGroupBox(QStringLiteral("印刷範囲"), this);
    auto *pagesGrid = new QGridLayout(pagesBox);
    m_all = new QRadioButton(QStringLiteral("すべてのページ(&A)"), pagesBox);
    m_all->setObjectName(QStringLiteral("printAll"));
    m_range = new QRadioButton(QStringLiteral("ページ指定(&G):"), pagesBox);
    m_range->setObjectName(QStringLiteral("printRange"));
    m_from = new QSpinBox(pagesBox);
    m_from->setObjectName(QStringLiteral("from"));
    m_from->setAccessibleName(QStringLiteral("開始ページ"));
    m_to = new QSpinBox(pagesBox);
    m_to->setObjectName(QStringLiteral("to"));
    m_to->setAccessibleName(QStringLiteral("終了ページ"));
    for (QSpinBox *page : {m_from, m_to}) {
        // The range comes before the value: a spin box starts out with 0 to 99 and would cut page
        // 150 down to 99.
        page->setRange(1, count);
        page->setValue(onView);
    }
    m_all->setChecked(true);
    auto *fromLabel = new QLabel(QStringLiteral("から"), pagesBox);
    auto *toLabel = new QLabel(QStringLiteral("まで"), pagesBox);
    pagesGrid->addWidget(m_all, 0, 0, 1, 5);
    pagesGrid->addWidget(m_range, 1, 0);
    pagesGrid->addWidget(m_from, 1, 1);
    pagesGrid->addWidget(fromLabel, 1, 2);
    pagesGrid->addWidget(m_to, 1, 3);
    pagesGrid->addWidget(toLabel, 1, 4);
    pagesGrid->setColumnStretch(5, 1);
    // Changing either number selects the range. Connected only after the presets above, or setting
    // onView would already have switched away from all pages.
    const auto rangeChosen = [this] { m_range->setChecked(true); };
    connect(m_from, &QSpinBox::valueChanged, this, rangeChosen);
    connect(m_to, &QSpinBox::valueChanged, this, rangeChosen);

    // The copies.
    auto *copiesBox = new QGroupBox(QStringLiteral("部数"), this);
    auto *copiesForm = new QFormLayout(copiesBox);
    m_copies = new QSpinBox(copiesBox);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setAccessibleName(QStringLiteral("部数"));
    m_copies->setRange(1, kMostCopies);
    auto *copiesLabel = new QLabel(QStringLiteral("部数(&C):"), copiesBox);
    copiesLabel->setBuddy(m_copies);
    copiesForm->addRow(copiesLabel, m_copies);

    // Both sides of the paper, where the printer can.
    auto *sidesBox = new QGroupBox(QStringLiteral("両面印刷"), this);
    auto *sidesColumn = new QVBoxLayout(sidesBox);
    m_oneSided = new QRadioButton(QStringLiteral("しない(&O)"), sidesBox);
    m_oneSided->setObjectName(QStringLiteral("noDuplex"));
    m_longEdge = new QRadioButton(QStringLiteral("長辺とじ(&L)"), sidesBox);
    m_longEdge->setObjectName(QStringLiteral("duplexLong"));
    m_shortEdge = new QRadioButton(QStringLiteral("短辺とじ(&S)"), sidesBox);
    m_shortEdge->setObjectName(QStringLiteral("duplexShort"));
    m_oneSided->setChecked(true);
    for (QRadioButton *sides : {m_oneSided, m_longEdge, m_shortEdge})
        sidesColumn->addWidget(sides);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *print = m_buttons->button(QDialogButtonBox::Ok);
    print->setText(QStringLiteral("印刷(&P)"));
    print->setObjectName(QStringLiteral("print"));
    print->setDefault(true);
    QPushButton *cancel = m_buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("キャンセル"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Goes to this class's accept(), which may keep the dialog open, and not straight to
    // QDialog's.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PrintDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PrintDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(printerBox);
    auto *below = new QHBoxLayout;
    below->addWidget(pagesBox, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(copiesBox);
    right->addWidget(sidesBox);
    below->addLayout(right, 1);
    layout->addLayout(below);
    layout->addWidget(m_buttons);

    // The program's printer first, with the file; the other printers once they are listed.
    if (!setup.printer.isEmpty()) {
        m_printerList->setPrinters({{setup.printer, setup.printer}});
        // This entry never gets a value, as the program's own printer is not measured here. Code
        // that reads m_pages therefore sets that printer apart first, or it would seem to be
        // awaited for good.
        m_pages.emplace(setup.printer, std::nullopt);
    } else {
        m_printerList->setPrinters({});
    }
    // Without a printer of the program's, nothing is chosen for the teacher: the first printer
    // listed once the list is there, never a file nobody asked for.
    m_printers->setCurrentIndex(setup.lastFile ? m_printers->count() - 1 : setup.printer.isEmpty() ? -1 : 0);
    connect(m_printers, &QComboBox::activated, this, [this] { m_picked = true; });
    connect(m_printers, &QComboBox::currentIndexChanged, this, &PrintDialog::selectionChanged);
    connect(m_file, &QLineEdit::textChanged, this, &PrintDialog::updateButtons);
    connect(m_browse, &QPushButton::clicked, this, &PrintDialog::browse);

    // Set before selectionChanged() runs below, so that the first message can say the list is
    // being looked up.
    m_listing = true;
    m_tasks->ask<Listing>(
        [] {
            PrinterSystemConnection connection;
            Listing found{printerDestinations(connection), {}};
            // The message is worded here because it needs the connection, which ends with this
            // function; only the finished text is handed on.
            if (found.destinations.refused)
                found.refusal = printerSystemRefusalMessage(connection, {}, false);
            return found;
        },
        [this](Listing found) { listPrinters(found); });
    // The starting index was set before its signal was connected, so the first round is run by
    // hand.
    selectionChanged();
}

// Defined here, where PrinterSystemTasks is a complete type that the unique_ptr can delete.
PrintDialog::~PrintDialog() = default;

// Replaces the provisional list with the one found. The selection is carried over by id, since a
// printer's row may differ between the two lists.
void PrintDialog::listPrinters(const Listing &listing)
{
    const PrinterDestinations &destinations = listing.destinations;
    m_listing = false;
    if (destinations.silent)
        m_listingProblem = printerSystemSilentMessage(false);
    else if (destinations.refused)
        m_listingProblem = listing.refusal;
    m_states.clear();
    for (const PrinterDestination &destination : destinations.list)
        m_states.emplace(destination.id, destination);

    // The list anew, the selection kept (the file stays the file).
    const QString selected = selectedPrinter();
    // The selection is read in three parts before the reset below discards it: the id alone is
    // empty both for the file and for no selection.
    const bool fileSelected = this->fileSelected();
    const bool noneSelected = m_printers->currentIndex() < 0;
    // The reset and the new index would otherwise announce passing selections, and each could
    // start a measurement. The signals stay blocked until the function returns; selectionChanged()
    // is called once at the end instead.
    const QSignalBlocker quiet(m_printers);
    std::vector<QString> ids;
    for (const PrinterDestination &destination : destinations.list)
        ids.push_back(destination.id);
    // The program's printer stays on offer, even where the listing failed or missed it.
    if (!m_setup.printer.isEmpty() && std::ranges::find(ids, m_setup.printer) == ids.end())
        ids.insert(ids.begin(), m_setup.printer);
    std::vector<PrinterList::Entry> entries;
    entries.reserve(ids.size());
    // If the program's printer B is selected and the listing gives A, B, C, this ends as 1. If the
    // listing gives only A and C, B has been put in front and it ends as 0.
    int selectedRow = -1;
    for (const QString &id : ids) {
        if (id == selected)
            selectedRow = int(entries.size());
        // A printer put in by hand has no state on record and is shown by its id alone.
        const auto state = m_states.find(id);
        entries.push_back({itemText(id, state == m_states.end() ? QString() : stateWord(state->second)), id});
    }
    m_printerList->setPrinters(std::move(entries));
    // Stays -1, nothing selected, when there was no selection and no printer was found. The file's
    // row is asked for anew because it moves with the number of printers: row 2 after one printer,
    // row 6 after five.
    int index = -1;
    if (fileSelected)
        index = m_printerList->fileRow();
    else if (!noneSelected)
        index = selectedRow;
    else if (!ids.empty())
        index = 0; // no printer of the program's (no default): the first one listed
    m_printers->setCurrentIndex(index);
    // Called directly because the signals are blocked. It also asks for the page of a printer that
    // was selected just now as the first one listed.
    selectionChanged();
}

QString PrintDialog::selectedPrinter() const
{
    return m_printers->currentData(kIdRole).toString();
}

// True while the page of the selected printer is awaited. The program's own printer is ruled out
// before m_pages is looked at, since its entry stays without a value.
bool PrintDialog::asking() const
{
    const QString id = selectedPrinter();
    if (id.isEmpty() || id == m_setup.printer)
        return false;
    const auto page = m_pages.find(id);
    // No entry means never asked, an entry without a value means asked and not yet answered.
    return page != m_pages.end() && !page->second;
}

bool PrintDialog::fileSelected() const
{
    return m_printers->currentData(kFileRole).toBool();
}

// Reached by signal when the index changes, and by direct call from the constructor and
// listPrinters(), where no signal arrives.
void PrintDialog::selectionChanged()
{
    const QString id = selectedPrinter();
    const bool toFile = fileSelected();
    m_file->setEnabled(toFile);
    m_browse->setEnabled(toFile);
    // The entry made below keeps a printer from being asked twice, however often it is selected
    // again; a silent or refused answer is kept too. With no program printer and nothing selected
    // both ids are empty, so nothing is asked.
    if (!toFile && id != m_setup.printer && !m_pages.contains(id)) {
        // The page of a printer picked here, asked for while the dialog goes on answering.
        m_pages.emplace(id, std::nullopt);
        m_tasks->ask<PrinterPage::Chosen>([id] { return PrinterPage::measure(id); },
                                          [this, id](PrinterPage::Chosen chosen) { measured(id, std::move(chosen)); });
    }
    showState();
    updateButtons();
}

void PrintDialog::measured(const QString &id, PrinterPage::Chosen chosen)
{
    // Stored first, as the calls below read it. An answer for a printer no longer selected is kept
    // as well and serves when it is selected again.
    m_pages[id] = std::move(chosen);
    showState();
    updateButtons();
    // Print was pressed before the page was known, so accept() is run again, now finding the
    // value. If the answer was silence or a refusal, accept() returns and the dialog stays open
    // with the message just shown.
    if (m_acceptPending && selectedPrinter() == id) {
        m_acceptPending = false;
        unsetCursor();
        accept();
    }
}

// Picks one message, the most pressing first: the measurement of a picked printer, its failure,
// then the state of its queue. Only when none of these gives a text do the progress or failure of
// the listing, or the request to choose, take its place.
void PrintDialog::showState()
{
    const QString id = selectedPrinter();
    QString text;
    if (!id.isEmpty()) {
        const auto page = m_pages.find(id);
        const bool ours = id == m_setup.printer;
        if (!ours && page != m_pages.end() && !page->second) {
            text = m_acceptPending ? QStringLiteral("プリンタの用紙を確かめています。確かめ終わったら印刷します…")
                                   : QStringLiteral("プリンタの用紙を確かめています…");
        } else if (!ours && page != m_pages.end() && page->second->printerSystemSilent) {
            text = printerSystemSilentMessage(false);
        } else if (!ours && page != m_pages.end() && !page->second->layout) {
            text = page->second->printerSystemRefusal;
        } else if (const auto state = m_states.find(id); state != m_states.end()) {
            text = stateSentence(state->second);
        }
    }
    // A listing that failed with nothing selected falls through to the last branch, so the reason
    // is shown rather than a request to choose from an empty list.
    if (text.isEmpty() && m_listing)
        text = QStringLiteral("プリンタの一覧を確かめています…");
    else if (text.isEmpty() && m_printers->currentIndex() < 0 && m_listingProblem.isEmpty())
        text = QStringLiteral("印刷するプリンタか、PDF ファイルへの出力を選んでください。");
    else if (text.isEmpty())
        text = m_listingProblem;
    m_state->setText(text);
    m_state->setAccessibleName(text);
    // Hidden when there is nothing to say, so an empty label takes no room in the form.
    m_state->setVisible(!text.isEmpty());
}

void PrintDialog::updateButtons()
{
    const QString id = selectedPrinter();
    bool can = true;
    if (fileSelected()) {
        // A name made only of blanks counts as none. Whether the name can stand for a file is
        // checked later, in accept().
        can = !m_file->text().trimmed().isEmpty();
    } else if (id.isEmpty()) {
        can = false; // nothing chosen yet
    } else if (id != m_setup.printer) {
        const auto page = m_pages.find(id);
        // Still being asked for: pressing print waits for it. Silent or refused: not taken.
        can = page == m_pages.end() || !page->second || page->second->layout.has_value();
    }
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(can);
}

void PrintDialog::browse()
{
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("PDF ファイルに出力"), m_file->text(),
                                                        QStringLiteral("PDF ファイル (*.pdf)"), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    // Cancelling gives an empty name and leaves the field as it was. A new name reaches
    // updateButtons() through the field's textChanged signal.
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

// Reads the widgets as they stand. otherPrinter is set only for a printer other than the program's
// whose page has arrived, so leaving it unset stands for the program's own printer or the file.
PrintDialog::Choice PrintDialog::choice() const
{
    Choice choice;
    const QString id = selectedPrinter();
    if (fileSelected()) {
        choice.output.file = m_file->text();
    } else if (id != m_setup.printer) {
        const auto page = m_pages.find(id);
        if (page != m_pages.end() && page->second)
            choice.otherPrinter = *page->second;
    }
    // For all pages nothing is written and the fields keep their defaults, whatever the two page
    // boxes show.
    if (m_range->isChecked()) {
        choice.pages.allPages = false;
        choice.pages.fromPage = m_from->value();
        choice.pages.toPage = m_to->value();
    }
    choice.output.copies = m_copies->value();
    // These are the standard IPP "sides" keywords and must be spelled exactly so. One-sided
    // printing leaves the field at its default.
    if (m_longEdge->isChecked())
        choice.output.sides = "two-sided-long-edge";
    else if (m_shortEdge->isChecked())
        choice.output.sides = "two-sided-short-edge";
    return choice;
}

// Has three outcomes: the dialog closes as accepted, closes as rejected with the reason in
// m_refusal, or stays open, either waiting for a page or because the choice cannot be used.
void PrintDialog::accept()
{
    const QString id = selectedPrinter();
    if (!fileSelected() && id.isEmpty())
        return; // nothing chosen: the button is off, and Enter does nothing either
    if (fileSelected()) {
        // A name that stands for no file is refused before anything opens it.
        try {
            checkPdfTarget(m_file->text());
        } catch (const UserError &) {
            // Keeps the exception alive beyond this handler, so it can be rethrown after the
            // dialog has closed.
            m_refusal = std::current_exception();
            QDialog::reject();
            return;
        }
    } else if (id != m_setup.printer) {
        const auto page = m_pages.find(id);
        // Returning leaves the dialog open and usable; measured() calls accept() again when the
        // answer for the selected printer arrives.
        if (page == m_pages.end() || !page->second) {
            // Printed as soon as the printer's page is known.
            m_acceptPending = true;
            setCursor(Qt::BusyCursor);
            showState();
            return;
        }
        // The print button is off in this case, but the repeated call from measured() still gets
        // here when the awaited answer turns out to be unusable.
        if (!page->second->layout)
            return; // silent or refused: said in the dialog, nothing taken
    }
    QDialog::accept();
}

void PrintDialog::reject()
{
    // Cleared so that an answer arriving after the dialog was cancelled does not make measured()
    // accept it after all.
    m_acceptPending = false;
    QDialog::reject();
}

} // namespace zanomi

// The meta-object code of the class, compiled with this file rather than on its own.
#include "moc_printdialog.cpp"
