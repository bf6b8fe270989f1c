#include "presentation/center_form.h"

#include <QGuiApplication>
#include <QTest>

using namespace hm;

class CenterFormTest : public QObject {
    Q_OBJECT

private slots:
    void centredPositionExamples()
    {
        // In twips: a 9000-wide window on a 19200-wide screen sits at 5100.
        QCOMPARE(CenteredPosition(QSize(19200, 14400), QSize(9000, 7920)), QPoint(5100, 3240));
        // A window larger than the screen goes negative; halves round down.
        QCOMPARE(CenteredPosition(QSize(100, 100), QSize(131, 100)), QPoint(-16, 0));
        QCOMPARE(CenteredPosition(QSize(101, 100), QSize(100, 100)), QPoint(0, 0));
    }
    void centerFormUsesThePrimaryScreen()
    {
        QWidget window;
        window.setFixedSize(200, 100);
        CenterForm(&window);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(window.frameGeometry().topLeft(),
                 screen.topLeft() + QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
        CenterForm(nullptr);
    }
    void centredByTheOuterSizeOnceTheFrameIsKnown()
    {
        // Centred before it is shown, as at start-up: the frame comes later.
        QWidget window;
        window.setFixedSize(200, 100);
        CenterForm(&window);
        window.show();
        QTRY_VERIFY(window.frameGeometry().size() != window.geometry().size());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect outer = window.frameGeometry();
        QTRY_COMPARE(window.frameGeometry().topLeft(),
                     screen.topLeft() + CenteredPosition(screen.size(), outer.size()));
    }
};

QTEST_MAIN(CenterFormTest)
#include "center_form_test.moc"
