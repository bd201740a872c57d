// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A titled frame of radio buttons chosen by item index.
//
// The selection changes by mouse or keyboard; `selectionChanged` fires only when the user
// picks an item other than the selected one. Setting the index from the program fires
// nothing. Only the selected button is a Tab stop, so Tab enters the group at its choice
// and the arrow keys move within it.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace zanomi {

class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent = nullptr);

    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int index);
    int count() const;
    QRadioButton *button(int index) const;

signals:
    void selectionChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onToggled(int id, bool checked);
    void updateTabStops();

    QButtonGroup *m_buttons;
    int m_columns = 1;
    int m_itemIndex = -1;
    bool m_settingFromProgram = false;
};

} // namespace zanomi
