/*
 * Checks that ApplicationIcon gives a non-null icon with 256 and 64 pixel sizes. At 64 pixels its
 * corner pixel must be fully transparent and its centre opaque.
 */
#include "presentation/app_icon.h"

#include <QTest>

using namespace hm;

class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void applicationIconIsBuiltIn()
    {
        const QIcon icon = ApplicationIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
        const QImage small = icon.pixmap(64).toImage();
        QCOMPARE(small.pixelColor(0, 0).alpha(), 0);      // rounded corner
        QCOMPARE(small.pixelColor(32, 32).alpha(), 255);  // the tile itself
    }
};

QTEST_MAIN(AppIconTest)
#include "app_icon_test.moc"
