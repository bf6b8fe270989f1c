#include "presentation/light_palette.h"

#include "fakes/dark_palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace hm;

class LightPaletteTest : public QObject {
    Q_OBJECT

private slots:
    void buttonFaceGoesToFramesLabelsAndChoicesOnly()
    {
        QWidget dialog;
        QPalette palette = dialog.palette();
        const QColor face(0xc0, 0x40, 0x20);
        palette.setColor(QPalette::Button, face);
        palette.setColor(QPalette::Window, QColor(0x20, 0xc0, 0x40));
        palette.setColor(QPalette::Base, Qt::white);
        dialog.setPalette(palette);
        dialog.setFixedSize(300, 300);
        auto* frame = new QGroupBox(&dialog);
        frame->setGeometry(0, 0, 150, 150);
        auto* label = new QLabel(frame);  // inside a frame still counts
        label->setGeometry(20, 20, 100, 40);
        auto* check = new QCheckBox(&dialog);
        check->setGeometry(160, 0, 100, 30);
        auto* radio = new QRadioButton(&dialog);
        radio->setGeometry(160, 40, 100, 30);
        auto* edit = new QLineEdit(&dialog);
        edit->setGeometry(160, 100, 100, 30);
        auto* button = new QPushButton(&dialog);
        button->setGeometry(160, 150, 100, 30);
        const bool buttonFilled = button->autoFillBackground();

        UseButtonFaceColors(&dialog);

        for (QWidget* w : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(frame),
                           static_cast<QWidget*>(label), static_cast<QWidget*>(check),
                           static_cast<QWidget*>(radio)}) {
            QCOMPARE(w->backgroundRole(), QPalette::Button);
            // A control inside a frame shows the frame's face instead of
            // painting a box of its own over the frame's panel.
            QCOMPARE(w->autoFillBackground(), w != label);
        }
        QCOMPARE(edit->backgroundRole(), QPalette::Base);
        QCOMPARE(button->autoFillBackground(), buttonFilled);

        const QImage picture = dialog.grab().toImage();
        QCOMPARE(picture.pixelColor(280, 280), face);                      // the window itself
        // The label shows its frame's panel, which the frame fills with the face
        // (the style may tint a panel slightly; label and panel must agree).
        const QColor panel = picture.pixelColor(frame->mapTo(&dialog, QPoint(75, 120)));
        QVERIFY(qAbs(panel.red() - face.red()) <= 8 && qAbs(panel.green() - face.green()) <= 8);
        QCOMPARE(picture.pixelColor(label->mapTo(&dialog, QPoint(95, 35))), panel);
        QCOMPARE(picture.pixelColor(edit->geometry().center()), QColor(Qt::white));

        // The face follows the palette when it changes later.
        const QColor later(0x30, 0x30, 0xa0);
        palette.setColor(QPalette::Button, later);
        dialog.setPalette(palette);
        QCOMPARE(dialog.grab().toImage().pixelColor(280, 280), later);
    }
    void paletteStaysLightUnderADarkTheme()
    {
        const QPalette saved = QApplication::palette();
        QApplication::setPalette(fakes::DarkDesktopPalette());
        QVERIFY(IsDarkPalette(QApplication::palette()));
        QVERIFY(KeepPaletteLight());
        const QPalette now = QApplication::palette();
        QApplication::setPalette(saved);
        QVERIFY(!IsDarkPalette(now));
        QVERIFY(now.color(QPalette::WindowText).lightness() < 80);
        QVERIFY(now.color(QPalette::Text).lightness() < 80);
        QVERIFY(now.color(QPalette::Base).lightness() > 200);
        // A light palette is the user's and stays.
        QVERIFY(!KeepPaletteLight());
        QCOMPARE(QApplication::palette(), saved);
    }
};

QTEST_MAIN(LightPaletteTest)
#include "light_palette_test.moc"
