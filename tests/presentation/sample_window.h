#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>

namespace hm::testing {

// A window like the main one: buttons, a list, a frame with a button and a
// check box in it, a label and an edit box.
struct SampleWindow {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Add One Folder"), &window);
    QTreeView* list = new QTreeView(&window);
    QGroupBox* frame = new QGroupBox(QStringLiteral("Options"), &window);
    QPushButton* frameButton = new QPushButton(QStringLiteral("OK"), frame);
    QCheckBox* frameCheck = new QCheckBox(QStringLiteral("Check"), frame);
    QLabel* label = new QLabel(QStringLiteral("Label"), &window);
    QLineEdit* edit = new QLineEdit(&window);

    SampleWindow()
    {
        window.setFixedSize(400, 400);
        button->setGeometry(10, 10, 150, 27);
        list->setGeometry(10, 50, 380, 100);
        frame->setGeometry(10, 160, 200, 150);
        frameButton->setGeometry(10, 30, 80, 27);
        frameCheck->setGeometry(10, 70, 120, 25);
        label->setGeometry(220, 160, 100, 25);
        edit->setGeometry(220, 200, 100, 25);
        window.show();
    }
};

} // namespace hm::testing
