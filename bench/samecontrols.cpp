// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The third yardstick for start-up: a window with the settings window's controls (its labels,
// fields, radio groups and buttons, with their Japanese captions), made by a bare Qt Widgets
// program without any of Zanomi's code. What Zanomi takes beyond this to its first frame is
// what its own code costs, the settings window's included.
#include <initializer_list>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QGroupBox *radioGroup(const QString &title, std::initializer_list<const char *> items, int checked, bool across)
{
    auto *group = new QGroupBox(title);
    QBoxLayout *layout = across ? static_cast<QBoxLayout *>(new QHBoxLayout(group)) : new QVBoxLayout(group);
    int index = 0;
    for (const char *item : items) {
        auto *button = new QRadioButton(QString::fromUtf8(item));
        button->setChecked(index++ == checked);
        layout->addWidget(button);
    }
    return group;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zanomi"));
    auto *grid = new QGridLayout(&window);
    grid->addWidget(new QLabel(QStringLiteral("Zanomi Ver.1.00")), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("問題番号")), 1, 0);
    grid->addWidget(new QLineEdit(QStringLiteral("1")), 1, 1);
    grid->addWidget(radioGroup(QStringLiteral("月日の有無"), {"なし", "あり"}, 0, true), 1, 2);
    grid->addWidget(radioGroup(QStringLiteral("演算の種類"), {"足し算", "掛け算"}, 0, true), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("問題文")), 2, 0);
    grid->addWidget(new QLineEdit(QStringLiteral("　連続した3つの数を1回ずつ使って、頂点の和がそれぞれの辺の間の")), 3, 0, 1, 4);
    grid->addWidget(new QLineEdit(QStringLiteral("指定された数になるように入れなさい。(数は1～12のどれか)")), 4, 0, 1, 4);
    grid->addWidget(radioGroup(QStringLiteral("多角形の種類"), {"正三角形", "正方形", "正五角形", "正六角形"}, 0, false), 5, 0);
    grid->addWidget(radioGroup(QStringLiteral("数の種類"), {"連続した数", "任意の数", "合計が0になる数"}, 0, false), 5, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(radioGroup(QStringLiteral("数の配置の連続性"), {"なし", "あり"}, 1, true));
    auto *range = new QGridLayout;
    range->addWidget(new QLabel(QStringLiteral("最小値")), 0, 0);
    range->addWidget(new QLabel(QStringLiteral("最大値")), 0, 1);
    range->addWidget(new QLineEdit(QStringLiteral("1")), 1, 0);
    range->addWidget(new QLineEdit(QStringLiteral("12")), 1, 1);
    right->addLayout(range);
    right->addWidget(radioGroup(QStringLiteral("ヒントの有無"), {"なし", "あり"}, 0, true));
    grid->addLayout(right, 5, 2, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("プレビュー")));
    buttons->addWidget(new QPushButton(QStringLiteral("閉じる(&C)")));
    grid->addLayout(buttons, 6, 0, 1, 4);
    window.show();
    return app.exec();
}
