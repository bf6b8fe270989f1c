#include "mainwindow/undo_removal.h"

#include "fakes/fake_services.h"
#include "mainwindow/main_window.h"
#include "mainwindow/result_menu.h"
#include "platform/posix/freedesktop_trash.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using hm::fakes::FakeServices;

class UndoRemovalTest : public QObject {
    Q_OBJECT
private slots:
    // The removal moves the child before its parent; undo puts the parent
    // back first, so the child has its place again. A place taken meanwhile
    // keeps its folder in the trash, named.
    void ctrlZPutsBackNewestFirstAndBringsTheRowsBackTicked()
    {
        QTemporaryDir root;
        const std::string t = root.path().toStdString() + "/t";
        for (const char* folder : {"/p/c", "/q", "/keep"})
            QVERIFY(QDir().mkpath(QString::fromStdString(t + folder)));
        hm::FreedesktopTrash trash(root.path().toStdString() + "/Trash");
        FakeServices fakes;
        hm::Services services = fakes.services();
        services.trash = &trash;
        QTemporaryDir program;
        hm::Form1 window(services, program.path());
        for (const char* row : {"/p/c", "/p", "/q"})
            window.results().Add(t + row, true);
        window.results().Add(t + "/keep", false);

        window.button(5)->click();
        QCOMPARE(window.results().Count(), std::size_t(1));
        QVERIFY(QDir().mkpath(QString::fromStdString(t + "/q/taken")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);

        const std::vector<hm::ListModel::Item> rows = window.results().Items();
        QCOMPARE(rows.size(), std::size_t(3));
        QVERIFY(rows[1].text == t + "/p/c" && rows[1].checked);
        QVERIFY(rows[2].text == t + "/p" && rows[2].checked);
        QVERIFY(QDir(QString::fromStdString(t + "/p/c")).exists());
        const QString last = fakes.messages.Texts().constLast();
        QVERIFY2(last.startsWith(QString::fromStdString("'" + t + "/q' stays in the trash")), qPrintable(last));
        QVERIFY(QDir(root.path() + "/Trash/files/q").exists());
        // The same command sits in the result list's menu.
        QVERIFY(window.findChild<hm::ResultMenu*>()->Menu()->actions().contains(window.undoRemoval()->Action()));
    }
};

QTEST_MAIN(UndoRemovalTest)
#include "undo_removal_test.moc"
