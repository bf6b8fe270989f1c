/*
 * Checks the main window and settings dialog as screen readers and keyboard users meet them. It
 * covers the accessible names, descriptions, roles and toggle action of the two lists, the
 * tooltips of the twelve buttons and the list headers, and the splash kept out of the accessible
 * tree. It also covers focus showing in the skin, Home and End in a list, and where folder and
 * file dialogs open. Each test builds its own window over FakeServices and a temporary program
 * folder.
 */
#include "mainwindow/main_window.h"

#include "fakes/fake_services.h"
#include "mainwindow/control_tips.h"
#include "presentation/qt_list_model.h"
#include "presentation/splash.h"
#include "settings/options.h"
#include "settings/settings_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The colour of a control's left edge, half-way down.
QRgb LeftEdge(QWidget* control)
{
    // grab() renders the control to a picture, and the pixel at x 0, half-way down, changes when a
    // focus frame is drawn.
    return control->grab().toImage().pixel(0, control->height() / 2);
}

} // namespace

class WindowAccessTest : public QObject {
    Q_OBJECT

private slots:
    void screenReadersSeeNamedListsCheckBoxesAndNoSplash()
    {
        QTemporaryDir program;
        // A picture in Splash/ gives SplashShow something to show, so its window really exists
        // when the accessible tree is searched.
        QDir(program.path()).mkpath(QStringLiteral("Splash"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(program.filePath(QStringLiteral("Splash/s.png"))));
        hm::fakes::FakeServices fakes;
        hm::SplashShow(fakes.settings, program.path(), 0);
        // None of the application's top-level accessible children may be the splash window.
        for (int i = 0; i < Accessible(qApp)->childCount(); ++i)
            QVERIFY(Accessible(qApp)->child(i)->object() != hm::LastSplashWindow());

        hm::Form1 window(fakes.services(), program.path());
        window.roots().Add("/a/");
        window.results().Add("/a/b", true);
        window.results().Add("/a/c", false);
        QAccessibleInterface* upper = Accessible(window.listView1());
        QAccessibleInterface* lower = Accessible(window.listView2());
        QCOMPARE(upper->text(QAccessible::Name), QStringLiteral("Folders To Scan For Empty Folders"));
        QCOMPARE(lower->text(QAccessible::Name), QStringLiteral("Empty Folders"));
        // The text set on the roots list's header becomes that list's accessible description.
        window.rootsModel().SetHeaderText(QStringLiteral("Searching /a/"));
        QCOMPARE(upper->text(QAccessible::Description), QStringLiteral("Searching /a/"));
        // Root rows are plain list items with no action, while result rows are check boxes.
        QVERIFY(upper->child(0)->role() == QAccessible::ListItem && !upper->child(0)->actionInterface());
        QAccessibleInterface* unticked = lower->child(1);
        QCOMPARE(unticked->role(), QAccessible::CheckBox);
        QVERIFY(unticked->state().checkable && !unticked->state().checked && lower->child(0)->state().checked);
        // Toggling through the accessibility action ticks the model row; Checked takes 2 here for
        // the row at child index 1.
        unticked->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(window.results().Checked(2) && unticked->state().checked);

        // The two "Clear List" buttons keep their caption and tell which list they clear.
        const QString upperClears = Accessible(window.button(7))->text(QAccessible::Description);
        // Both buttons read "Clear List", so the descriptions must differ to tell the lists apart.
        QVERIFY(!upperClears.isEmpty() && upperClears != Accessible(window.button(9))->text(QAccessible::Description));

        hm::Services services = fakes.services();
        hm::Form2 dialog(services, program.path());
        QStringList labels;
        // Collects the names of whatever labels the dialog's combo box.
        for (const auto& label : Accessible(dialog.findChild<QComboBox*>())->relations(QAccessible::Label))
            labels << label.first->text(QAccessible::Name);
        QVERIFY2(labels.contains(QStringLiteral("Delete Mode:")), qPrintable(labels.join(',')));
    }

    void everyButtonAndHeaderTellsWhatItDoes()
    {
        QTemporaryDir program;
        QTemporaryDir data;
        hm::fakes::FakeServices fakes;
        hm::SaveSetting(fakes.settings, hm::keys::Combo1, "1");
        hm::Form1 window(fakes.services(), program.path());
        window.Form_Load();
        for (int n = 1; n <= 12; ++n) {
            QPushButton* button = window.button(n);
            const QString tip = button->toolTip();
            // Each tip is one sentence: it ends with a period and holds no ". " inside.
            QVERIFY2(tip.endsWith(QLatin1Char('.')) && !tip.contains(QLatin1String(". ")), qPrintable(button->text()));
            // A screen reader hears it, unless the button says more of its own.
            const QString own = button->accessibleDescription();
            // The accessible description falls back to the tooltip only when the button sets none
            // of its own.
            QCOMPARE(Accessible(button)->text(QAccessible::Description), own.isEmpty() ? tip : own);
        }
        QVERIFY(window.button(5)->toolTip().contains(QLatin1String("for good, after asking")));
        for (QTableView* list : {window.listView1(), window.listView2()}) {
            const QString tip = list->horizontalHeader()->toolTip();
            QVERIFY(tip.endsWith(QLatin1Char('.')));
            QCOMPARE(Accessible(list)->text(QAccessible::Description), tip);
        }
        // The Start button's tip says what a press does now.
        QString whileScanning;
        // The tip is sampled from inside ScanStarted, while the scan runs; after click() returns,
        // the idle tip must be back.
        connect(&window, &hm::Form1::ScanStarted, this, [&] { whileScanning = window.button(4)->toolTip(); });
        // The empty temporary folder, with a trailing slash, gives the scan a real root.
        window.roots().Add(hm::CorePath(data.path()) + "/");
        window.button(4)->click();
        QCOMPARE(whileScanning, hm::StartButtonTip(true));
        QCOMPARE(window.button(4)->toolTip(), hm::StartButtonTip(false));
    }

    void homeAndEndGoToTheEndsAndFocusShowsInTheSkin()
    {
        QTemporaryDir program;
        QDir(program.path()).mkpath(QStringLiteral("x"));
        // Copies x/o.cjs from beside the test binary into the program folder, where the window is
        // expected to find it.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/x/o.cjs"),
                            program.filePath(QStringLiteral("x/o.cjs"))));
        hm::fakes::FakeServices fakes;
        hm::Form1 window(fakes.services(), program.path());
        window.Form_Load();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTableView* list = window.listView1();
        // Focus goes to button 6 first, so neither the list nor Start has it when their unfocused
        // colours are sampled.
        window.button(6)->setFocus();
        const QRgb listUnfocused = LeftEdge(list);
        const QRgb startUnfocused = LeftEdge(window.button(4));
        list->setFocus();
        QVERIFY(LeftEdge(list) != listUnfocused); // empty, and still framed
        window.button(4)->setFocus();
        QVERIFY(LeftEdge(window.button(4)) != startUnfocused);

        for (const char* root : {"/a/", "/b/", "/c/"})
            window.roots().Add(root);
        // Starting at the middle row means End and Home each have to move.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 2);
    }

    void dialogsStartAtHomeThenWhereTheUserWasLast()
    {
        QTemporaryDir program;
        hm::fakes::FakeServices fakes;
        hm::Form1 window(fakes.services(), program.path());
        // The picker answers once with this folder; the first click must open at home and the
        // second where that answer left off.
        const QString picked = QDir::toNativeSeparators(program.path());
        fakes.folderPicker.answers = {hm::CorePath(picked)};
        window.button(6)->click();
        window.button(6)->click();
        QCOMPARE(fakes.folderPicker.startFolders, QStringList({QDir::homePath(), picked}));
        // list.txt is opened through button 1, then the save dialog of button 11 gets no answer.
        fakes.fileDialogs.openAnswers = {{program.filePath(QStringLiteral("list.txt"))}};
        window.button(1)->click();
        window.button(11)->click(); // cancelled
        QCOMPARE(fakes.fileDialogs.openCalls.front().startFolder, QDir::homePath());
        // The save dialog opens in the folder of the list last opened, not at home.
        QCOMPARE(fakes.fileDialogs.saveCalls.front().startFolder, program.path());
    }
};

QTEST_MAIN(WindowAccessTest)
#include "window_access_test.moc"
