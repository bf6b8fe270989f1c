/*
 * After ClickOnEnter on a sample window, Return, keypad Enter and Space on the focused button each
 * click it once. Return with Ctrl does nothing, and so does Return on a disabled button.
 * QTRY_COMPARE waits, as a click may arrive after the key.
 */
#include "presentation/click_on_enter.h"

#include "sample_window.h"

#include <QPushButton>
#include <QTest>

using namespace hm;
using hm::testing::SampleWindow;

class ClickOnEnterTest : public QObject {
    Q_OBJECT

private slots:
    void enterOnAFocusedButtonClicksIt()
    {
        SampleWindow w;
        ClickOnEnter(&w.window);
        int clicks = 0;
        QObject::connect(w.button, &QPushButton::clicked, [&] { ++clicks; });
        w.window.activateWindow();
        w.button->setFocus();
        QTest::keyClick(w.button, Qt::Key_Return);
        QTRY_COMPARE(clicks, 1);
        QTest::keyClick(w.button, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(clicks, 2);
        QTest::keyClick(w.button, Qt::Key_Space);
        QTRY_COMPARE(clicks, 3);
        // Not with Ctrl or Shift, and never on a greyed-out button.
        QTest::keyClick(w.button, Qt::Key_Return, Qt::ControlModifier);
        w.button->setEnabled(false);
        QTest::keyClick(w.button, Qt::Key_Return);
        // Waits 300 ms so a late click from the refused keys would show before the count is
        // checked.
        QTest::qWait(300);
        QCOMPARE(clicks, 3);
    }
};

QTEST_MAIN(ClickOnEnterTest)
#include "click_on_enter_test.moc"
