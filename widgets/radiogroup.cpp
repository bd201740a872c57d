// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "widgets/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QResizeEvent>

namespace zanomi {

RadioGroup::RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent)
    , m_buttons(new QButtonGroup(this))
{
    m_columns = std::max(1, columns);
    for (int i = 0; i < items.size(); ++i)
        m_buttons->addButton(new QRadioButton(items[i], this), i);
    connect(m_buttons, &QButtonGroup::idToggled, this, &RadioGroup::onToggled);
    setItemIndex(0);
}

// Items share the frame below its title evenly, filling the first column top to bottom and
// then the next, as a radio group of the original design does; a layout manager would ask
// for more room than the small frames of the settings window have.
void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    const int n = count();
    if (n == 0)
        return;
    const int rows = (n + m_columns - 1) / m_columns;
    const int titleHeight = fontMetrics().height();
    const QRect area = rect().adjusted(6, titleHeight, -2, -2);
    const int columnWidth = area.width() / m_columns;
    const int rowHeight = std::max(1, area.height() / rows);
    for (int i = 0; i < n; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        button(i)->setGeometry(area.left() + column * columnWidth, area.top() + row * rowHeight,
                               columnWidth, rowHeight);
    }
}

int RadioGroup::count() const
{
    return int(m_buttons->buttons().size());
}

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_buttons->button(index));
}

void RadioGroup::setItemIndex(int index)
{
    QRadioButton *target = button(index);
    if (!target || index == m_itemIndex)
        return;
    m_settingFromProgram = true;
    target->setChecked(true);
    m_settingFromProgram = false;
    m_itemIndex = index;
    updateTabStops();
}

void RadioGroup::onToggled(int id, bool checked)
{
    if (!checked || id == m_itemIndex)
        return;
    m_itemIndex = id;
    updateTabStops();
    if (!m_settingFromProgram)
        emit selectionChanged(id);
}

void RadioGroup::updateTabStops()
{
    for (QAbstractButton *b : m_buttons->buttons())
        b->setFocusPolicy(m_buttons->id(b) == m_itemIndex ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace zanomi

// The meta-object code of the class, compiled with this file rather than on its own.
#include "moc_radiogroup.cpp"
