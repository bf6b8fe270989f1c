/*
 * Tests for loading root folders from list files, both directly through LoadFolderList and through
 * the load and sample-folder button commands. Each test writes its list into a temporary root that
 * already holds folders a, b and "with blank ", plus the file plain.txt. Each line is probed
 * against the file system exactly as written, and only lines naming an existing folder become
 * entries with one trailing separator. Messages, dialog answers, the browser and the pointer are
 * read back from FakeServices. That shows what the user was told and which state the pointer was
 * in during a load.
 */
#include "mainwindow/list_files.h"

#include "fakes/fake_services.h"
#include "presentation/list_model.h"
#include "presentation/pointer.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include "fakes/watchdog.h"

#include <sys/stat.h>
#endif

using hm::fakes::FakeServices;

namespace {

// Collects the entry texts of a list model, in list order, for comparison with expected
// QStringLists.
QStringList Entries(const hm::ListModel& list)
{
    QStringList entries;
    for (const auto& item : list.Items())
        entries << QString::fromStdString(item.text);
    return entries;
}

} // namespace

class ListFilesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString root_; // holds the folders a and b and the file plain.txt

    // In the system's separators, as entries end.
    QString Path(const QString& name) const { return QDir::toNativeSeparators(root_ + QLatin1Char('/') + name); }

    // Any write failure stops the whole run, because every later check would depend on the list's
    // exact bytes.
    QString WriteList(const QString& name, const QByteArray& bytes)
    {
        QFile file(Path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

    // Each call rewrites list.txt and loads it into a fresh model, so entries from earlier loads
    // never mix in.
    QStringList Load(const QByteArray& bytes, FakeServices& fakes)
    {
        hm::ListModel list;
        hm::LoadFolderList(list, WriteList(QStringLiteral("list.txt"), bytes), fakes.messages, nullptr);
        return Entries(list);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        root_ = dir_.path();
        QVERIFY(QDir(root_).mkpath(QStringLiteral("a")));
        QVERIFY(QDir(root_).mkpath(QStringLiteral("b")));
        // The trailing space in this name is part of it; a line must keep that space to find the
        // folder.
        QVERIFY(QDir(root_).mkpath(QStringLiteral("with blank ")));
        // A regular file, so a line naming it shows that files are skipped and only folders are
        // added.
        WriteList(QStringLiteral("plain.txt"), "not a folder");
    }

    // Mixed line ends; lines naming no folder or a file, lines with blanks
    // around the name (probed as written), duplicates and relative paths.
    void eachLineIsProbedExactlyAsWritten()
    {
        FakeServices fakes;
        // Lines use CRLF, a lone CR and a lone LF, and the last line has no line end. A leading
        // space makes one copy of "a" name nothing, while "a/" repeats a folder already listed.
        const QByteArray text = Path("missing").toUtf8() + "\r\n" + Path("plain.txt").toUtf8() + "\r" +
                                Path("a").toUtf8() + "\n" + " " + Path("a").toUtf8() + "\r\n" +
                                Path("with blank ").toUtf8() + "\r\n" + Path("a/").toUtf8() + "\r\n" +
                                "a\r\n" + Path("b").toUtf8();
        const QString previous = QDir::currentPath();
        // The relative line "a" is probed against the current directory, so it is switched to
        // root_ for the load only. It is restored before any comparison, so a failing check cannot
        // leave it changed.
        QVERIFY(QDir::setCurrent(root_));
        const QStringList entries = Load(text, fakes);
        QVERIFY(QDir::setCurrent(previous));
        // "a" appears three times: skipped lines leave no gap, duplicates are kept, and the
        // relative line stays relative. Lines naming nothing or a file produce no message at all.
        QCOMPARE(entries, QStringList({Path("a/"), Path("with blank /"), Path("a/"),
                                       QDir::toNativeSeparators(QStringLiteral("a/")), Path("b/")}));
        QVERIFY(fakes.messages.messages.empty());
    }

    void byteOrderMarkSpoilsOnlyTheFirstLine()
    {
        FakeServices fakes;
        const QByteArray text = QByteArray("\xEF\xBB\xBF") + Path("a").toUtf8() + "\r\n" + Path("b").toUtf8() + "\r\n";
        QCOMPARE(text.left(3), QByteArray("\xEF\xBB\xBF"));
        // The mark stays in the first line, so that line names no folder and only b loads.
        QCOMPARE(Load(text, fakes), QStringList({Path("b/")}));
    }

    // A line's bytes name the folder: "x\xff" must come in as those bytes,
    // not as "x" + U+FFFD, which names another folder that exists too.
    void linesAreTheBytesThatNameTheFolder()
    {
#ifdef _WIN32
        QSKIP("Windows names are UTF-16, not bytes: a line is text of the ANSI code page (next test)");
#else
        const std::string root = QFile::encodeName(root_).toStdString();
        // Three folders are made: the raw byte name, its U+FFFD spelling, and only the U+FFFD
        // spelling of y. A list that replaced invalid bytes would load the wrong x folder and
        // would also find y.
        const std::string raw = root + "/x\xff";
        const std::string replaced = root + "/x\xEF\xBF\xBD";
        QCOMPARE(::mkdir(raw.c_str(), 0700), 0);
        QCOMPARE(::mkdir(replaced.c_str(), 0700), 0);
        QCOMPARE(::mkdir((root + "/y\xEF\xBF\xBD").c_str(), 0700), 0);
        FakeServices fakes;
        hm::ListModel list;
        const QByteArray text = QByteArray::fromStdString(raw + "\n" + root + "/y\xff\r\n");
        hm::LoadFolderList(list, WriteList(QStringLiteral("bytes.txt"), text), fakes.messages, nullptr);
        // Only the raw x line loads; the y line's bytes name no folder, which shows they were not
        // converted.
        QCOMPARE(list.Count(), std::size_t{1});
        QCOMPARE(list.Text(1), raw + "/");
        QVERIFY(fakes.messages.messages.empty());
#endif
    }

    // A list is text of the ANSI code page: the bytes of "Café" in it load
    // the folder of that (UTF-16) name.
    void windowsLinesAreTextOfTheAnsiCodePage()
    {
#ifndef _WIN32
        QSKIP("a Windows rule: on POSIX a line's bytes are the name (previous test)");
#else
        const QString name = QStringLiteral("Caf\u00e9");
        QVERIFY(QDir(root_).mkpath(name));
        const std::wstring wide = Path(name).toStdWString();
        char ansi[4 * MAX_PATH];
        BOOL lossy = FALSE;
        // Converts the path to the ANSI code page without best-fit substitutes. The used-default
        // flag must be null for CP_UTF8, so lossiness is only asked for on other code pages.
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), ansi,
                                          sizeof ansi, nullptr, GetACP() == CP_UTF8 ? nullptr : &lossy);
        // If the code page cannot spell the name, the test cannot be run there, so it is skipped
        // rather than failed.
        if (n <= 0 || lossy)
            QSKIP("this ANSI code page has no \u00e9");
        FakeServices fakes;
        QCOMPARE(Load(QByteArray(ansi, n) + "\r\n", fakes), QStringList({Path(name + QLatin1Char('/'))}));
#endif
    }

    // A FIFO (nobody writing) and an endless device are refused at once
    // with a message, as is a file far too big to be a list.
    void whatIsNotARegularFileIsRefusedAtOnce()
    {
#ifdef _WIN32
        QSKIP("FIFOs, /dev/zero and a child process to catch a hang are POSIX's");
#else
        const QString fifo = Path(QStringLiteral("fifo.txt"));
        // Opening a FIFO with no writer would block, so each attempt runs in a child process
        // limited to one second.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
            // Passes only when the load throws a runtime_error with this exact text and the list
            // stays empty.
            const auto refused = [&] {
                FakeServices fakes;
                hm::ListModel list;
                try {
                    hm::LoadFolderList(list, path, fakes.messages, nullptr);
                } catch (const std::runtime_error& failure) {
                    return list.Count() == 0 &&
                           failure.what() == "'" + QFile::encodeName(path).toStdString() + "' is not a regular file";
                }
                return false;
            };
            QCOMPARE(hm::testing::RunWithin(std::chrono::seconds(1), refused), hm::testing::ChildEnd::Passed);
        }
        const QString big = WriteList(QStringLiteral("big.txt"), Path("a").toUtf8());
        // 257 << 20 bytes is 257 MiB, made by resizing rather than writing; the load must throw
        // before it adds anything.
        QVERIFY(QFile::resize(big, 257 << 20));
        FakeServices fakes;
        hm::ListModel list;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, hm::LoadFolderList(list, big, fakes.messages, nullptr));
        QCOMPARE(list.Count(), std::size_t{0});
#endif
    }

    // "Unicode" text from a Windows editor, in either byte order, names its
    // folders; without its byte-order mark it is refused, never read as
    // other paths (its NULs would cut each one short to "/").
    void utf16ListNamesItsFoldersExactly()
    {
        const QString named = Path(QStringLiteral("Grüße 日本"));
        QVERIFY(QDir().mkpath(named));
        for (const auto order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
            // WriteBom puts the byte-order mark first in each order. Both orders must give the
            // same two entries.
            QStringEncoder encoder(order, QStringConverter::Flag::WriteBom);
            const QByteArray bytes = encoder(named + QStringLiteral("\r\n") + Path(QStringLiteral("b")));
            FakeServices fakes;
            QCOMPARE(Load(bytes, fakes), QStringList({named + QDir::separator(), Path(QStringLiteral("b/"))}));
            // Dropping the first two bytes removes the mark, and that list must throw rather than
            // load other paths.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Load(bytes.mid(2), fakes));
        }
    }

    void missingFileSaysFileNotFound()
    {
        FakeServices fakes;
        hm::ListModel list;
        // A prior entry shows that a missing list file leaves the model as it was.
        list.Add("/kept/");
        hm::LoadFolderList(list, Path("nope.txt"), fakes.messages, nullptr);
        QCOMPARE(Entries(list), QStringList({QStringLiteral("/kept/")}));
        // The report is the single message "File not found" with the program title, an Ok button
        // and no icon.
        QCOMPARE(fakes.messages.Texts(), QStringList({QStringLiteral("File not found")}));
        QCOMPARE(fakes.messages.messages.front().title, QStringLiteral("Hollowmere"));
        QVERIFY(fakes.messages.messages.front().buttons == hm::MessageService::Buttons::Ok);
        QVERIFY(fakes.messages.messages.front().icon == hm::MessageService::Icon::None);
    }

    void loadCommandShowsHelpThenLoadsEachChosenFileInOrder()
    {
        FakeServices fakes;
        hm::Services services = fakes.services();
        QWidget window;
        const QString first = WriteList(QStringLiteral("first.txt"), Path("b").toUtf8() + "\r\n");
        const QString third = WriteList(QStringLiteral("third.txt"), Path("a").toUtf8() + "\r\n");
        // One dialog call returns three files in order; the middle one does not exist, so loading
        // must carry on past it.
        fakes.fileDialogs.openAnswers.push_back({first, Path("gone.txt"), third});
        hm::PointerState pointerDuringLoad = hm::PointerState::Arrow;
        // Records the pointer each time a message is shown. The last record comes from the "File
        // not found" message, which is shown in the middle of the load.
        fakes.messages.onShow = [&](const auto&) { pointerDuringLoad = hm::Pointer(&window); };

        hm::ListModel roots;
        // The window's address is passed to the command so that it can set the pointer on that
        // window.
        hm::PushButton1_Click(roots, services, &window);

#ifdef _WIN32
        // The help text separates its lines with bare CR characters.
        const QString help = QStringLiteral("File should look like:\rC:\\test\\\rC:\\test2\\\retc.");
#else
        const QString help = QStringLiteral("File should look like:\r/home/user/test/\r/home/user/test2/\retc.");
#endif
        // Entries follow the order of the chosen files, and the missing one leaves a gap with no
        // entry.
        QCOMPARE(Entries(roots), QStringList({Path("b/"), Path("a/")}));
        QCOMPARE(fakes.messages.Texts(), QStringList({help, QStringLiteral("File not found")}));
        QCOMPARE(fakes.messages.messages.front().title, QStringLiteral("Hollowmere"));
        QCOMPARE(fakes.fileDialogs.openCalls.size(), std::size_t{1});
        QCOMPARE(fakes.fileDialogs.openCalls.front().title,
                 QStringLiteral("Load List(s) - Hold Ctrl to select multiple list files"));
        QCOMPARE(fakes.fileDialogs.openCalls.front().filters,
                 QStringList({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}));
        // The hourglass is shown while files load, and the arrow is back once the command returns.
        QVERIFY(pointerDuringLoad == hm::PointerState::Hourglass);
        QVERIFY(hm::Pointer(&window) == hm::PointerState::Arrow);
    }

    void cancelledDialogAddsAndShowsNothingMore()
    {
        FakeServices fakes;
        hm::Services services = fakes.services();
        QWidget window;
        hm::ListModel roots;
        // No open answers are queued, so the fake dialog returns nothing, as if the user
        // cancelled.
        hm::PushButton1_Click(roots, services, &window);
        QCOMPARE(roots.Count(), std::size_t{0});
        QCOMPARE(fakes.messages.messages.size(), std::size_t{1}); // the help only
        QVERIFY(hm::Pointer(&window) == hm::PointerState::Arrow);
    }

    void unreadableListFileIsReportedAndTheNextOneStillLoads()
    {
        FakeServices fakes;
        hm::Services services = fakes.services();
        QWidget window;
        const QString good = WriteList(QStringLiteral("good.txt"), Path("a").toUtf8());
        // A folder exists but cannot be read as a file.
        fakes.fileDialogs.openAnswers.push_back({Path("b"), good});
        hm::ListModel roots;
        hm::PushButton1_Click(roots, services, &window);

        QCOMPARE(Entries(roots), QStringList({Path("a/")}));
        QCOMPARE(fakes.messages.messages.size(), std::size_t{2});
        const auto& report = fakes.messages.messages.back();
        // Unlike a missing file, this failure raises an "Application Error" report with an
        // exclamation icon.
        QCOMPARE(report.title, QStringLiteral("Application Error"));
        QVERIFY(report.icon == hm::MessageService::Icon::Exclamation);
        QVERIFY2(report.text.contains(QStringLiteral("\r\nin Vacantis11/7/2013.Form1.PushButton1_Click at line 134\r\r")),
                 qPrintable(report.text));
        // The pointer is reset even when a load failed with an error report.
        QVERIFY(hm::Pointer(&window) == hm::PointerState::Arrow);
    }

    void sampleFolderIsAppendedEveryTimeAndOpenedOnlyOnYes()
    {
        FakeServices fakes;
        hm::Services services = fakes.services();
        // Each click asks one question; the first answer is No and the second Yes.
        fakes.messages.answers = {hm::MessageService::Answer::No, hm::MessageService::Answer::Yes};
        hm::ListModel roots;
        hm::PushButton10_Click(roots, services, nullptr, Path("Samples"));
        // After the No answer, nothing has been opened.
        QVERIFY(fakes.browser.opened.isEmpty());
        hm::PushButton10_Click(roots, services, nullptr, Path("Samples"));

        // The sample folder is appended on every click, so it appears twice.
        QCOMPARE(Entries(roots), QStringList({Path("Samples/"), Path("Samples/")}));
        QCOMPARE(fakes.messages.messages.size(), std::size_t{2});
        const auto& question = fakes.messages.messages.front();
        QCOMPARE(question.text,
                 QStringLiteral("Would you like this software to open the folder where these sample folders are "
                                "stored (so that you can view them before working with them)?"));
        QCOMPARE(question.title, QStringLiteral("Hollowmere"));
        QVERIFY(question.buttons == hm::MessageService::Buttons::YesNo);
        QVERIFY(question.icon == hm::MessageService::Icon::None);
        // Only the Yes answer opens the folder, as a file URL with its trailing separator.
        QCOMPARE(fakes.browser.opened, QList<QUrl>({QUrl::fromLocalFile(Path("Samples/"))}));
    }
};

QTEST_MAIN(ListFilesTest)
#include "list_files_test.moc"
