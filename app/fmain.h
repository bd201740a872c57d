// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The settings window, the program's only window of its own.
//
// Every setting lives in its control and is read from there when it is needed; nothing is
// copied or kept between runs. The handlers are thin: they read the controls, hand plain
// values to the settings rules and the worksheet (worksheet/worksheet.h), and
// write back what those return. Any error a handler throws is reported at the toolkit boundary and
// the event is abandoned.

#include <cstdint>

#include <QWidget>

#include "generator/problemset.h"
#include "preview/printersettings.h"
#include "printersystem/pagegeometry.h"
#include "rules/worksheetsettings.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheetdocument.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zanomi {

class FieldExitWatcher;
class PrintPreview;
class RadioGroup;

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls, each name led by its kind: edt a one-line edit, rg a radio group, btn a push
    // button; the rest keep the toolkit's default names (Label1, Bevel1, BitBtn1).
    QLabel *Label1;
    QFrame *Bevel1;
    QFrame *Bevel2;
    QLabel *Label3;
    QLineEdit *edtPrintNum;
    RadioGroup *rgDate;
    RadioGroup *rgOpe;
    QLabel *Label2;
    QLineEdit *edtQuestMes1;
    QLineEdit *edtQuestMes2;
    RadioGroup *rgPolygonKind;
    RadioGroup *rgQuestType;
    RadioGroup *rgSerialType;
    QLabel *Label4;
    QLabel *Label5;
    QLineEdit *edtMin;
    QLineEdit *edtMax;
    RadioGroup *rgHint;
    QPushButton *btnPreview;
    QPushButton *BitBtn1;
    // Chosen once the window is on the screen (or when asked about before that).
    PrinterSettings plSetPrinter1{PrinterSettings::Choice::WhenFirstAsked};
    PrintPreview *plPrev1;

    // Event handlers.
    void FormCreate();
    void FormShow();
    void rgPolygonKindClick();
    void rgOpeClick();
    void rgQuestTypeClick();
    void rgSerialTypeClick();
    void edtMinExit();
    void edtMaxExit();
    void btnPreviewClick();
    void plPrev1Print(PrintPreview &sender, int page);

    // Workers. MakeData makes the worksheet of the controls with this polygon and placement
    // (Worksheet::make); DrawPolygonLine draws one figure of the worksheet made last onto the
    // preview's page.
    void MakeData(int kind, int placement);
    void DrawPolygonLine(PrintPreview &preview, int kind, int x, int y, int radius,
                         int vertexFontHeight, int penWidth, int puzzleIndex, int form);

    const PageGeometry &pageGeometry() const { return m_pageGeometry; }
    // The running worksheet number: read from the field at every build, one lower once the
    // answer sheet is drawn, one higher for every printed page (WorksheetNumber).
    std::int64_t questionNumber() const { return QuestionNumber.current(); }
    int vertexCount() const { return m_vertexCount; }
    const ProblemSet &problemSet() const { return m_worksheet.puzzles(); }
    // Puzzles of the last worksheet with more than one answer, the hints shown considered.
    int puzzlesWithOtherAnswers() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void connectHandlers();
    void applySettingsRules();
    // The printer's page into PageGeometry, as the window is shown and before every build.
    void measurePrinterPage();
    void applyPlacementRule();
    // The worksheet the controls ask for, read from them now.
    WorksheetPlan worksheetPlan() const;

    PageGeometry m_pageGeometry;
    WorksheetNumber QuestionNumber;
    int m_vertexCount = vertexCountOf(kInitialSettings.choices.polygonKind);
    // The last worksheet made: its puzzles, and the hint each question figure shows.
    Worksheet m_worksheet;
    FieldExitWatcher *m_exitWatcher = nullptr;
};

} // namespace zanomi
