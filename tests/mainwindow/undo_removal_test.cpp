#include "mainwindow/undo_removal.h"

#include "fakes/fake_services.h"
#include "fakes/temp_tree.h"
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

#include <sys/resource.h>

using hm::fakes::FakeServices;

namespace {

// The window, its trash a folder of the test's own.
struct TrashingWindow {
    QTemporaryDir root;
    hm::FreedesktopTrash trash{root.path().toStdString() + "/Trash"};
    FakeServices fakes;
    hm::Services services = [this] {
        hm::Services s = fakes.services();
        s.trash = &trash;
        return s;
    }();
    QTemporaryDir program;
    hm::Form1 window{services, program.path()};
};

long PeakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class UndoRemovalTest : public QObject {
    Q_OBJECT
private slots:
    // The removal moves the child before its parent; undo puts the parent
    // back first, so the child has its place again. A place taken meanwhile
    // keeps its folder in the trash, named.
    void ctrlZPutsBackNewestFirstAndBringsTheRowsBackTicked()
    {
        TrashingWindow f;
        hm::Form1& window = f.window;
        const std::string t = f.root.path().toStdString() + "/t";
        for (const char* folder : {"/p/c", "/q", "/keep"})
            QVERIFY(QDir().mkpath(QString::fromStdString(t + folder)));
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
        const QString last = f.fakes.messages.Texts().constLast();
        QVERIFY2(last.startsWith(QString::fromStdString("'" + t + "/q' stays in the trash")), qPrintable(last));
        QVERIFY(QDir(f.root.path() + "/Trash/files/q").exists());
        // The same command sits in the result list's menu.
        QVERIFY(window.findChild<hm::ResultMenu*>()->Menu()->actions().contains(window.undoRemoval()->Action()));
    }

    // A 20,000-deep chain goes and comes back as the list holds it, name by
    // name: its rows' paths, 400 MB together, are never all spelled out.
    void deepChainComesBackWithoutItsPathsSpelledOut()
    {
        TrashingWindow f;
        const std::string top = f.root.path().toStdString() + "/t";
        const std::shared_ptr<void> cleanUp(nullptr, [&](void*) { // too deep for QTemporaryDir
            hm::testing::RemoveChain(top);
            hm::testing::RemoveChain(f.root.path().toStdString() + "/Trash/files/d");
        });
        constexpr std::size_t kDepth = 20000;
        hm::testing::MakeChain(top, kDepth);
        hm::ListModel::Batch chain;
        std::string path = top;
        for (std::size_t i = 0; i < kDepth; ++i)
            chain.Add(path += "/d");
        f.window.results().Append(chain, true);

        const long before = PeakKiB();
        f.window.button(5)->click();
        QCOMPARE(f.window.results().Count(), std::size_t(0));
        f.window.undoRemoval()->Action()->trigger();
        const long grown = PeakKiB() - before;
        QVERIFY(f.window.results().Count() == kDepth && f.window.results().Text(kDepth) == path);
        QVERIFY(QDir(QString::fromStdString(top + "/d/d")).exists());
        QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("the peak grew by %1 KiB").arg(grown)));
    }
};

QTEST_MAIN(UndoRemovalTest)
#include "undo_removal_test.moc"
