/*
 * Builds a titled box of radio buttons in columns and tracks the chosen one. Button ids are the
 * item indexes, so the button group, m_itemIndex and the emitted value share one numbering.
 * Choices by the user and by the program both reach onToggled(), but only the user's emit
 * selectionChanged().
 */
#include "radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace zanomi {

RadioGroup::RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent)
    , m_buttons(new QButtonGroup(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 4, 2);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(0);
    // Rounded up: 7 items in 3 columns make 3 rows, and item 5 lands in row 2, column 1, both
    // counted from 0.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        // Items fill the first column top to bottom, then the next.
        layout->addWidget(button, i % rows, i / rows);
        m_buttons->addButton(button, i);
    }
    connect(m_buttons, &QButtonGroup::idToggled, this, &RadioGroup::onToggled);
    setItemIndex(0);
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
    // setChecked() runs onToggled() before it returns, so the flag has to be up around exactly
    // this call to keep the signal back.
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

// Leaves the chosen button as the group's single Tab stop; the others take the focus by click.
void RadioGroup::updateTabStops()
{
    for (QAbstractButton *b : m_buttons->buttons())
        b->setFocusPolicy(m_buttons->id(b) == m_itemIndex ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace zanomi
