/*
 * Drives the results list's context menu and its Enter and double-click shortcuts on a real main
 * window wired to fake services, then checks what the fakes recorded. Each test builds a Fixture,
 * which loads the window and adds three ticked paths to the results. Tests select rows through the
 * view's selection model and fire menu actions by their visible text. The checks cover the file
 * manager's opened and shown lists, the exact clipboard bytes, the tick state, and the message
 * text when the file manager reports a failure.
 */
#include "mainwindow/result_menu.h"

#include "fakes/fake_services.h"
#include "mainwindow/main_window.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using hm::fakes::FakeServices;

namespace {

// Owns the program folder, the fakes and the window. The window is built last, so it is destroyed
// before the fakes it was given.
struct Fixture {
    QTemporaryDir program;
    FakeServices fakes;
    std::unique_ptr<hm::Form1> window;

    // Loads the window first, then adds three ticked rows (model rows 0, 1 and 2) for every test
    // to work on.
    Fixture()
    {
        window = std::make_unique<hm::Form1>(fakes.services(), program.path());
        window->Form_Load();
        for (const char* path : {"/data/a", "/data/b\xff", "/data/c"})
            window->results().Add(path, true);
    }
    // Clears the selection first, so each call replaces the selection instead of extending it.
    // Rows are zero-based model rows, and whole rows are selected.
    void Select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = window->listView2()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(window->listView2()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Looks the action up by exact text in the ResultMenu found among the window's children. QFAIL
    // records the failure and returns from this helper.
    void Trigger(const QString& text)
    {
        for (QAction* action : window->findChild<hm::ResultMenu*>()->Menu()->actions()) {
            if (action->text() == text)
                return action->trigger();
        }
        QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
    }
};

} // namespace

class ResultMenuTest : public QObject {
    Q_OBJECT
private slots:
    void commandsReachTheServicesForTheSelectedRows()
    {
        Fixture f;
        f.Select({0, 1});
        f.Trigger(QStringLiteral("Open Folder"));
        f.Trigger(QStringLiteral("Open Containing Folder"));
        f.Trigger(QStringLiteral("Copy Path"));
        f.Trigger(QStringLiteral("Untick"));
        // Rows 0 and 1 are selected, so only the first two paths are expected, in row order, for
        // both Open Folder and Open Containing Folder.
        const std::vector<std::string> selected = {"/data/a", "/data/b\xff"};
        QVERIFY(f.fakes.fileManager.opened == selected);
        QVERIFY(f.fakes.fileManager.shown == selected);
#ifdef _WIN32
        QCOMPARE(f.fakes.clipboard.bytes, QByteArray("/data/a\r\n/data/b\xff"));
#else
        QCOMPARE(f.fakes.clipboard.bytes, QByteArray("/data/a\n/data/b\xff"));
#endif
        // Checked takes a 1-based row. Rows 0 and 1 are Checked(1) and Checked(2), and Untick
        // cleared them; row 2 is Checked(3) and stays ticked.
        QVERIFY(!f.window->results().Checked(1) && !f.window->results().Checked(2) && f.window->results().Checked(3));
        // After reselecting only row 1, Tick sets Checked(2) alone and leaves Checked(1) unticked.
        f.Select({1});
        f.Trigger(QStringLiteral("Tick"));
        QVERIFY(f.window->results().Checked(2) && !f.window->results().Checked(1));
    }

    void enterAndDoubleClickOpenTheContainingFolder()
    {
        Fixture f;
        QTableView* list = f.window->listView2();
        // Return on the current row (row 2, /data/c) shows its containing folder. The window is
        // shown only after that, so that row 0 has a real on-screen rect for the mouse events.
        list->setCurrentIndex(f.window->listView2()->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        f.window->show();
        const QRect row = list->visualRect(f.window->listView2()->model()->index(0, 0));
        // As the window system delivers a double-click: press, release, double-click, release.
        const QPointF at(row.right() - 20, row.center().y());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // Events go straight to the viewport, so the view sees the same sequence it would get
            // from the window system.
            QCoreApplication::sendEvent(list->viewport(), &event);
        }
        // Enter came first, so /data/c comes before /data/a in the order the fake recorded them.
        QVERIFY(f.fakes.fileManager.shown == (std::vector<std::string>{"/data/c", "/data/a"}));
        QVERIFY(f.window->results().Checked(1)); // the box is not touched
    }

    void aFailureNamesTheFolder()
    {
        Fixture f;
        // Makes the fake file manager fail with this reason, so the message is expected to name
        // the folder and repeat the reason.
        f.fakes.fileManager.failWith = QStringLiteral("xdg-open was not found");
        f.Select({2});
        f.Trigger(QStringLiteral("Open Folder"));
        QCOMPARE(f.fakes.messages.Texts(),
                 QStringList{QStringLiteral("The file manager could not show '/data/c': xdg-open was not found")});
    }
};

QTEST_MAIN(ResultMenuTest)
#include "result_menu_test.moc"
