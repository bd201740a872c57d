// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Fields that share one label, as a screen reader finds them.
//
// A label names one field only (its buddy), so of two fields under one label ("問題文" over
// both question lines) a screen reader would find the second without a label. A FieldGroup
// holds such fields and carries the label's text as its title: the accessibility interface
// reports the group as the label of every field in it, and a screen reader announces the
// group as the teacher moves into it. The group draws nothing, neither frame nor title, so
// the window looks exactly as before and the label stays what a sighted teacher reads. It
// takes no focus and leaves the Tab order to the fields.

#include <QGroupBox>

class QLabel;

namespace zanomi {

class FieldGroup : public QGroupBox
{
public:
    FieldGroup(const QLabel &label, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zanomi
