// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/fmain.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include "generator/randomsource.h"
#include "preview/pdfdocument.h"
#include "preview/printpreview.h"
#include "render/fontsetup.h"
#include "render/pagesurface.h"
#include "render/polygonfigure.h"
#include "worksheet/worksheetdocument.h"
#include "rules/numberconversion.h"
#include "rules/settingsrules.h"
#include "widgets/closeicon.h"
#include "widgets/errorreport.h"
#include "widgets/fieldexitwatcher.h"
#include "widgets/fieldgroup.h"
#include "widgets/firstframe.h"
#include "widgets/radiogroup.h"
#include "widgets/shiftjisvalidator.h"

namespace zanomi {

namespace {

// The window is laid out in pixels at 96 dots per inch and grows with the screen's text size.
constexpr double kDesignDpi = 96.0;
constexpr int kClientWidth = 372;
constexpr int kClientHeight = 319;

double screenScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : kDesignDpi;
    return dpi > 0 ? dpi / kDesignDpi : 1.0;
}

// The choice a radio group shows, refused if its item index is no item of the choice.
template <typename Choice>
Choice chosen(const RadioGroup *group)
{
    return choiceAt<Choice>(group->itemIndex());
}

// A radio group of a choice, with the choice's captions and the initial item selected.
template <typename Choice>
RadioGroup *choiceGroup(int columns, Choice initial, QWidget *parent)
{
    auto *group = new RadioGroup(settingTitle<Choice>(), choiceCaptions<Choice>(), columns, parent);
    group->setItemIndex(itemIndexOf(initial));
    return group;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    createControls();
    plPrev1 = new PrintPreview(plSetPrinter1, this);
    plPrev1->setObjectName(QStringLiteral("plPrev1"));
    connectHandlers();
    FormCreate();
}

TForm1::~TForm1()
{
    // The fields go before the window does, and the focus leaves each as it goes: that is
    // no teacher leaving a field, and the repair must not write into fields already gone.
    delete m_exitWatcher;
    m_exitWatcher = nullptr;
    for (QObject *child : children())
        child->disconnect(this);
    plPrev1->OnPrint = nullptr;
}

void TForm1::createControls()
{
    const double scale = screenScale();
    const auto place = [scale](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(qRound(left * scale), qRound(top * scale), qRound(width * scale),
                       qRound(height * scale));
    };
    const auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    setWindowTitle(QStringLiteral("Zanomi"));
    setFixedSize(qRound(kClientWidth * scale), qRound(kClientHeight * scale));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    QFont font(windowFace());
    font.setPixelSize(qRound(11 * scale));
    setFont(font);

    // Widgets join the Tab chain in the order they are made, so the focusable controls are
    // created in Tab order and the passive ones (labels, frames) around them.
    Label1 = named(new QLabel(QStringLiteral("Zanomi Ver.1.00"), this), "Label1");
    place(Label1, 16, 6, 324, 13);
    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(Bevel1, 8, 27, 354, 25);
    Bevel2 = named(new QFrame(this), "Bevel2");
    Bevel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(Bevel2, 8, 58, 355, 224);
    Label3 = named(new QLabel(QStringLiteral("問題番号"), this), "Label3");
    place(Label3, 17, 69, 48, 13);
    Label2 = named(new QLabel(QStringLiteral("問題文"), this), "Label2");
    place(Label2, 17, 96, 36, 13);
    Label4 = named(new QLabel(QStringLiteral("最小値"), this), "Label4");
    place(Label4, 254, 203, 36, 13);
    Label5 = named(new QLabel(QStringLiteral("最大値"), this), "Label5");
    place(Label5, 301, 203, 36, 13);

    const WorksheetSettings &initial = kInitialSettings;

    edtPrintNum = named(new QLineEdit(toQString(initial.firstNumberText), this), "edtPrintNum");
    place(edtPrintNum, 71, 69, 26, 21);
    rgDate = named(choiceGroup(2, initial.choices.dateLine, this), "rgDate");
    place(rgDate, 107, 68, 104, 34);
    rgOpe = named(choiceGroup(2, initial.choices.operation, this), "rgOpe");
    place(rgOpe, 224, 69, 129, 33);
    // Both question lines stand under Label2; their group gives a screen reader that label
    // for each of them. It covers exactly the two fields, which keep their places.
    auto *questionLines = named(new FieldGroup(*Label2, this), "questionLines");
    place(questionLines, 17, 111, 336, 49);
    const auto placeInGroup = [&](QWidget *w, int left, int top, int width, int height) {
        place(w, left, top, width, height);
        w->move(w->pos() - questionLines->pos());
    };
    edtQuestMes1 = named(new QLineEdit(questionLines), "edtQuestMes1");
    edtQuestMes1->setValidator(new ShiftJisLengthValidator(kQuestionLineBytes, edtQuestMes1));
    edtQuestMes1->setText(toQString(initial.line1));
    placeInGroup(edtQuestMes1, 17, 111, 336, 21);
    edtQuestMes2 = named(new QLineEdit(questionLines), "edtQuestMes2");
    edtQuestMes2->setValidator(new ShiftJisLengthValidator(kQuestionLineBytes, edtQuestMes2));
    edtQuestMes2->setText(toQString(initial.line2));
    placeInGroup(edtQuestMes2, 17, 139, 336, 21);
    rgPolygonKind = named(choiceGroup(1, initial.choices.polygonKind, this), "rgPolygonKind");
    place(rgPolygonKind, 17, 166, 96, 112);
    btnPreview = named(new QPushButton(QStringLiteral("プレビュー"), this), "btnPreview");
    place(btnPreview, 184, 288, 86, 25);
    BitBtn1 = named(new QPushButton(closeButtonIcon(),
                                    QStringLiteral("閉じる(&C)"), this),
                    "BitBtn1");
    place(BitBtn1, 287, 288, 75, 25);
    edtMin = named(new QLineEdit(toQString(initial.minText), this), "edtMin");
    place(edtMin, 258, 219, 30, 21);
    edtMax = named(new QLineEdit(toQString(initial.maxText), this), "edtMax");
    place(edtMax, 305, 219, 30, 21);
    rgSerialType = named(choiceGroup(2, initial.choices.placement, this), "rgSerialType");
    place(rgSerialType, 242, 166, 104, 34);
    rgQuestType = named(choiceGroup(1, initial.choices.numberKind, this), "rgQuestType");
    place(rgQuestType, 120, 166, 116, 112);
    rgHint = named(choiceGroup(2, initial.choices.hint, this), "rgHint");
    place(rgHint, 242, 244, 104, 34);

    for (QLineEdit *edit : {edtQuestMes1, edtQuestMes2})
        edit->setCursorPosition(0);

    // A screen reader names each field as a sighted teacher reads it: by the label beside
    // it (its buddy; these labels have no accelerator, so no key changes), the two question
    // lines by their label and their line.
    Label3->setBuddy(edtPrintNum);
    Label4->setBuddy(edtMin);
    Label5->setBuddy(edtMax);
    edtQuestMes1->setAccessibleName(QStringLiteral("%1 1行目").arg(Label2->text()));
    edtQuestMes2->setAccessibleName(QStringLiteral("%1 2行目").arg(Label2->text()));
}

void TForm1::connectHandlers()
{
    const auto reported = [this](void (TForm1::*handler)()) {
        return [this, handler] { runReported([this, handler] { (this->*handler)(); }); };
    };
    connect(rgPolygonKind, &RadioGroup::selectionChanged, this, reported(&TForm1::rgPolygonKindClick));
    connect(rgOpe, &RadioGroup::selectionChanged, this, reported(&TForm1::rgOpeClick));
    connect(rgQuestType, &RadioGroup::selectionChanged, this, reported(&TForm1::rgQuestTypeClick));
    connect(rgSerialType, &RadioGroup::selectionChanged, this, reported(&TForm1::rgSerialTypeClick));
    connect(btnPreview, &QPushButton::clicked, this, reported(&TForm1::btnPreviewClick));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);

    m_exitWatcher = new FieldExitWatcher(this);
    m_exitWatcher->watch(edtMin, [this] { return runReported([this] { edtMinExit(); }); });
    m_exitWatcher->watch(edtMax, [this] { return runReported([this] { edtMaxExit(); }); });

    plPrev1->OnPrint = [this](PrintPreview &sender, int page) { plPrev1Print(sender, page); };
}

void TForm1::FormCreate()
{
    programRandom().seedFromClock();
    plSetPrinter1.SelectPaper(kPaperA4);
    m_vertexCount = vertexCountOf(chosen<PolygonKind>(rgPolygonKind));
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void TForm1::FormShow()
{
    // Right after the first frame, on a thread of its own: asking the printer system takes
    // time the window need not wait for, and a printer system that takes its time (up to its
    // limit) would hold the window meanwhile. The page is measured once the printer is there;
    // a click on プレビュー before then waits for it (btnPreviewClick).
    afterFirstPaint(this, [this] {
        plSetPrinter1.chooseInBackground(this, [this] { runReported([this] { measurePrinterPage(); }); });
    });
}

void TForm1::measurePrinterPage()
{
    m_pageGeometry = measurePageGeometry(
        [this](int code) { return plSetPrinter1.PrinterMetric(code); });
}

// The settings rules, shared by every event that repairs the range and recomposes the
// question text. Conversions come first, so a bad text changes nothing.
void TForm1::applySettingsRules()
{
    const PolygonKind polygonKind = chosen<PolygonKind>(rgPolygonKind);
    m_vertexCount = vertexCountOf(polygonKind);
    const SettledQuestion settled = settleQuestion(chosen<Operation>(rgOpe), polygonKind,
                                                   chosen<NumberKind>(rgQuestType),
                                                   {edtMin->text(), edtMax->text()});
    if (edtMin->text() != settled.range.minText)
        edtMin->setText(settled.range.minText);
    if (edtMax->text() != settled.range.maxText)
        edtMax->setText(settled.range.maxText);
    edtQuestMes1->setText(settled.line1);
    edtQuestMes2->setText(settled.line2);
    edtQuestMes1->setCursorPosition(0);
    edtQuestMes2->setCursorPosition(0);
}

void TForm1::rgPolygonKindClick()
{
    applySettingsRules();
}

void TForm1::rgOpeClick()
{
    applySettingsRules();
}

void TForm1::rgQuestTypeClick()
{
    // The placement goes back to "なし" first and stays so even if the range is refused.
    applyPlacementRule();
    applySettingsRules();
}

void TForm1::rgSerialTypeClick()
{
    applyPlacementRule();
}

void TForm1::applyPlacementRule()
{
    rgSerialType->setItemIndex(itemIndexOf(
        allowedPlacement(chosen<NumberKind>(rgQuestType), chosen<Placement>(rgSerialType))));
}

void TForm1::edtMinExit()
{
    applySettingsRules();
}

void TForm1::edtMaxExit()
{
    applySettingsRules();
}

WorksheetPlan TForm1::worksheetPlan() const
{
    WorksheetPlan plan;
    plan.choices.polygonKind = chosen<PolygonKind>(rgPolygonKind);
    plan.choices.operation = chosen<Operation>(rgOpe);
    plan.choices.numberKind = chosen<NumberKind>(rgQuestType);
    plan.choices.placement = chosen<Placement>(rgSerialType);
    plan.choices.hint = chosen<Hint>(rgHint);
    plan.choices.dateLine = chosen<DateLine>(rgDate);
    plan.range = {edtMin->text(), edtMax->text()};
    plan.line1 = edtQuestMes1->text();
    plan.line2 = edtQuestMes2->text();
    return plan;
}

void TForm1::MakeData(int kind, int placement)
{
    WorksheetPlan plan = worksheetPlan();
    plan.choices.polygonKind = choiceAt<PolygonKind>(kind);
    plan.choices.placement = choiceAt<Placement>(placement);
    m_vertexCount = vertexCountOf(plan.choices.polygonKind);
    m_worksheet = Worksheet::make(std::move(plan), QuestionNumber.shown(), programRandom());
}

void TForm1::DrawPolygonLine(PrintPreview &preview, int kind, int x, int y, int radius,
                             int vertexFontHeight, int penWidth, int puzzleIndex, int form)
{
    // The worksheet draws slots 0 .. 5 in forms 0 and 1 only, of the polygon it was made with.
    if (puzzleIndex < 0 || puzzleIndex >= kPuzzleCount || form < 0 || form >= kFigureFormCount
        || choiceAt<PolygonKind>(kind) != m_worksheet.plan().choices.polygonKind)
        return;
    PageSurface surface(preview.canvas());
    m_worksheet.drawFigure(surface, puzzleIndex, FigureForm(form), {QPoint(x, y), radius, vertexFontHeight, penWidth});
}

int TForm1::puzzlesWithOtherAnswers() const
{
    return m_worksheet.puzzlesWithOtherAnswers();
}

void TForm1::btnPreviewClick()
{
    const WorksheetNumber number(toInt32(edtPrintNum->text()));
    // A SOURCE_DATE_EPOCH that is no date would refuse the print: said now, before a preview
    // opens, not after 印刷.
    (void)printCreationTime();
    QuestionNumber = number;

    // The printer's page measured now: the teacher may have chosen another printer in the
    // print dialog since the window was shown.
    measurePrinterPage();
    const PageFrame frame = plSetPrinter1.pageFrame();

    // The worksheet is made once, then laid out; the preview keeps it and lays it out again
    // itself for the page it prints on. Where the puzzles cannot be made, the preview holds
    // page 1's header alone, as a worksheet starts.
    try {
        MakeData(rgPolygonKind->itemIndex(), rgSerialType->itemIndex());
    } catch (...) {
        recordUnmadeWorksheet(*plPrev1, frame, worksheetPlan(), number.shown());
        throw;
    }
    plPrev1->layOut(m_worksheet, frame);
    // Both pages show the number; printing raises it once per page, so a worksheet printed in
    // full ends one above the number it shows.
    QuestionNumber.answerSheetStarted();
    const int withOtherAnswers = puzzlesWithOtherAnswers();
    plPrev1->PageNames = {QStringLiteral("問題用紙"), QStringLiteral("解答用紙")};
    plPrev1->StatusNote = withOtherAnswers == 0
        ? QStringLiteral("どの問題も答えは１つです")
        : QStringLiteral("別解のある問題: %1 問（解答用紙に「%2」）").arg(withOtherAnswers).arg(otherAnswerMarkText());
    plPrev1->Preview();
}

void TForm1::plPrev1Print(PrintPreview &, int)
{
    // Past 2147483647 the field gets the true next number, which the next build refuses
    // with the usual message, never a wrapped negative one.
    QuestionNumber.pagePrinted();
    edtPrintNum->setText(QString::number(QuestionNumber.current()));
}

} // namespace zanomi

// The meta-object code of the class, compiled with this file rather than on its own.
#include "moc_fmain.cpp"
