/*
 * Tests for handing folders over to the main window, and for the local channel that carries a
 * later start's folders to the first running start. Each window test builds a Fixture, loads the
 * window, fills a HandedFolders value and passes it to HandFolders. It then reads the root list,
 * the result list, the fake message service and the scan state. The channel test runs a listening
 * HandoverChannel on the test thread and a second channel on another thread. It checks that the
 * exact bytes sent arrive through the Received signal.
 */
#include "mainwindow/folder_handover.h"

#include "fakes/fake_services.h"
#include "mainwindow/main_window.h"
#include "platform/qt/handover_channel.h"
#include "platform/qt/utf8_text.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

using hm::Form1;
using hm::fakes::FakeServices;

class FolderHandoverTest : public QObject {
    Q_OBJECT
private slots:
    void foldersAreAddedInOrderAndTheRestNamedOnce();
    void scanStartsWhenAsked();
    void aLaterStartHandsItsMessageToTheFirst();
};

namespace {

// A window over fakes, a program folder and a separate data folder in which each test makes the
// folders it hands over.
struct Fixture {
    QTemporaryDir program;
    QTemporaryDir data;
    FakeServices fakes;
    std::unique_ptr<Form1> window;

    Fixture()
    {
        // Making "Samples" beside the program before Form_Load keeps start-up's sample folders in
        // this temporary folder.
        QDir(program.path()).mkdir(QStringLiteral("Samples"));
        window = std::make_unique<Form1>(fakes.services(), program.path());
        window->Form_Load();
    }
    // Turns a name under the data folder into the core's path form, with native separators, so it
    // compares with list entries as the window stores them.
    std::string Path(const QString& name) const { return hm::CorePath(QDir::toNativeSeparators(data.filePath(name))); }
};

} // namespace

void FolderHandoverTest::foldersAreAddedInOrderAndTheRestNamedOnce()
{
    Fixture f;
    QVERIFY(QDir(f.data.path()).mkpath(QStringLiteral("b/c")));
    QFile file(f.data.filePath(QStringLiteral("notes.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    hm::HandedFolders handed;
    // Two existing folders, given child first, plus a name that does not exist and a regular file;
    // only the folders may become roots.
    handed.folders = {f.Path(QStringLiteral("b/c")), f.Path(QStringLiteral("missing")),
                      f.Path(QStringLiteral("notes.txt")), f.Path(QStringLiteral("b"))};

    hm::HandFolders(*f.window, handed);

    // Entries keep the order they were handed in, not a sorted order, and each one gains a
    // trailing separator; list positions start at 1.
    QCOMPARE(f.window->roots().Count(), std::size_t(2));
    QCOMPARE(f.window->roots().Text(1), f.Path(QStringLiteral("b/c/")));
    QCOMPARE(f.window->roots().Text(2), f.Path(QStringLiteral("b/")));
    // Both rejected names go into a single message rather than one message each.
    QCOMPARE(f.fakes.messages.messages.size(), std::size_t(1));
    const QString text = f.fakes.messages.messages.front().text;
    // Each rejected name is followed by a closing quote in the message text.
    QVERIFY(text.contains(QStringLiteral("missing'")) && text.contains(QStringLiteral("notes.txt'")));
    QVERIFY(!f.window->ScanRunning());
}

void FolderHandoverTest::scanStartsWhenAsked()
{
    Fixture f;
    QVERIFY(QDir(f.data.path()).mkpath(QStringLiteral("root/empty")));
    QSignalSpy ended(f.window.get(), &Form1::ScanEnded);
    hm::HandedFolders handed;
    handed.folders = {f.Path(QStringLiteral("root"))};
    // With scan set, the handover starts a scan of the new roots as well as adding them.
    handed.scan = true;

    hm::HandFolders(*f.window, handed);

    // The count is read at once, so the scan has ended and signalled before HandFolders returns.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(f.window->results().Count(), std::size_t(1));
    // The empty subfolder is reported as a result, without a trailing separator.
    QCOMPARE(f.window->results().Text(1), f.Path(QStringLiteral("root/empty")));
}

void FolderHandoverTest::aLaterStartHandsItsMessageToTheFirst()
{
#ifdef _WIN32
    QSKIP("the Windows build has no local sockets: every start opens its own window");
#endif
    QTemporaryDir runtime;
    const QString name = runtime.filePath(QStringLiteral("handover"));
    {
        hm::HandoverChannel nobody(name);
        // With no listener on the name, sending fails; in the program that means this start opens
        // its own window.
        QVERIFY(!nobody.SendToRunning("x")); // no window open: this start opens one
    }
    hm::HandoverChannel first(name);
    QVERIFY(first.Listen());
    QSignalSpy received(&first, &hm::HandoverChannel::Received);
    // The explicit length of 32 keeps the embedded NULs; built from the literal alone, the array
    // would stop at the first NUL.
    const QByteArray message("hollowmere-folders 1\nscan\n/a\0/b\0", 32);
    bool taken = false;
    // The sender runs on its own thread so that this thread's event loop stays free to accept the
    // connection and emit Received.
    std::thread later([&] {
        hm::HandoverChannel channel(name);
        taken = channel.SendToRunning(message);
    });
    // QTRY_COMPARE keeps processing events until the signal has arrived once or the wait times
    // out.
    QTRY_COMPARE(received.count(), 1);
    later.join();
    QVERIFY(taken);
    QCOMPARE(received.front().front().toByteArray(), message);
}

QTEST_MAIN(FolderHandoverTest)
#include "folder_handover_test.moc"
