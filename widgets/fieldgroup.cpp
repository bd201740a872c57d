// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/fieldgroup.h"

#include <QLabel>

namespace zanomi {

FieldGroup::FieldGroup(const QLabel &label, QWidget *parent) : QGroupBox(label.text(), parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

void FieldGroup::paintEvent(QPaintEvent *)
{
    // The label beside the fields shows the title; the fields draw themselves.
}

} // namespace zanomi
