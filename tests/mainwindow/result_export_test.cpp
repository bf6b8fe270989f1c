/*
 * Tests the export of result rows to a text file (PushButton11_Click) and to the clipboard
 * (PushButton12_Click) against fake services. A fake save dialog hands over queued file names,
 * while fake message and clipboard services record what the user would have seen. Each test builds
 * a ListModel, runs one handler, then checks the written bytes, recorded messages, dialog calls
 * and mouse pointer. Failures are forced by a missing folder, a per-process file size limit (not
 * on Windows), and a timer that clears the list while the export hands events on. All files live
 * in one temporary folder shared by the tests.
 */
#include "mainwindow/result_export.h"

#include "fakes/fake_services.h"
#include "presentation/list_model.h"
#include "presentation/pointer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

using hm::fakes::FakeServices;

namespace {

const QString kHeader = QStringLiteral("Empty Folders");

// An unreadable file gives a marker rather than empty bytes, so a comparison fails visibly instead
// of matching an empty expectation.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Aborts the whole test run if setup cannot write, since later checks would be meaningless.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

#ifndef _WIN32
// Limits how large a file this process may write, for a disk that fills up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Without ignoring SIGXFSZ, writing past the limit would kill the test process instead of
        // making the write fail.
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores the saved limit so later tests can write normally.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};
#endif

} // namespace

class ResultExportTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // The unticked row is left out of the file but still sets the column width: "/B/Longer folder
    // name/" is 22 characters, so the header (13) gets 9 spaces and "/A/Empty/" (9) gets 13.
    static hm::ListModel Example()
    {
        hm::ListModel list;
        list.Add("/A/Empty/", true);
        list.Add("/B/Longer folder name/", false);
        return list;
    }

    // Runs "Save As Text File" with the dialog answering name.
    static void Save(const hm::ListModel& list, FakeServices& fakes, const QString& name, QWidget* window = nullptr)
    {
        hm::Services services = fakes.services();
        // The answer is queued before the click, because the handler asks the dialog for a name
        // during the call.
        fakes.fileDialogs.saveAnswers.push_back(name);
        hm::PushButton11_Click(list, kHeader, services, window);
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void saveWritesTheExampleByteForByte()
    {
        FakeServices fakes;
        QWidget window;
        hm::PointerState during = hm::PointerState::Arrow;
        // The pointer is looked at while the export hands events on.
        QTimer::singleShot(0, &window, [&] { during = hm::Pointer(&window); });
        Save(Example(), fakes, Path("example.txt"), &window);

        // Each line is the padded text, a tab and CRLF, followed by a closing CRLF: (22 + 1 + 2) ×
        // 2 + 2 = 52 bytes.
        QCOMPARE(ReadAll(Path("example.txt")),
                 QByteArray("Empty Folders         \t\r\n/A/Empty/             \t\r\n\r\n"));
        QVERIFY(fakes.messages.messages.empty()); // no confirmation
        QCOMPARE(fakes.fileDialogs.saveCalls.size(), std::size_t{1});
        QCOMPARE(fakes.fileDialogs.saveCalls.front().title, QStringLiteral("Save"));
        QCOMPARE(fakes.fileDialogs.saveCalls.front().filters,
                 QStringList({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}));
        QVERIFY(during == hm::PointerState::Hourglass);
        QVERIFY(hm::Pointer(&window) == hm::PointerState::Arrow);
    }

    void nonAsciiIsWrittenInTheLocaleEncoding()
    {
        FakeServices fakes;
        hm::ListModel list;
        // Width counts characters, not bytes, and includes the header: the 7-character name is
        // padded with 6 spaces to the header's 13.
        list.Add("/caf\xC3\xA9/\xE2\x82\xAC", true); // 7 characters
        Save(list, fakes, Path("utf8.txt"));
        QCOMPARE(ReadAll(Path("utf8.txt")),
                 QByteArray("Empty Folders\t\r\n/caf\xC3\xA9/\xE2\x82\xAC      \t\r\n\r\n"));
    }

    // The saved file and the clipboard carry a name's bytes: a byte that
    // isn't text must not come out as U+FFFD, the name of another folder.
    void namesThatAreNotTextAreWrittenAsTheirBytes()
    {
        FakeServices fakes;
        hm::Services services = fakes.services();
        hm::ListModel list;
        list.Add("/d/\xff", true);
        list.Add("/d/\xEF\xBF\xBD", true);
        Save(list, fakes, Path("bytes.txt"));
        // The invalid byte \xff counts as one character, as does the 3-byte U+FFFD, so each
        // 4-character name is padded with 9 spaces to 13.
        QCOMPARE(ReadAll(Path("bytes.txt")), QByteArray("Empty Folders\t\r\n/d/\xff" + QByteArray(9, ' ') +
                                                        "\t\r\n/d/\xEF\xBF\xBD" + QByteArray(9, ' ') +
                                                        "\t\r\n\r\n"));
        // The clipboard path is checked with the same two names, so the raw bytes survive on both
        // paths.
        hm::PushButton12_Click(list, kHeader, services, nullptr);
        QCOMPARE(fakes.clipboard.bytes, QByteArray("/d/\xff\r\n/d/\xEF\xBF\xBD\r\n"));
    }

    void existingFileIsReplacedAndNameKeptAsTypedButCancelWritesNothing()
    {
        FakeServices fakes;
        WriteAll(Path("results"), QByteArray(500, 'x'));
        Save(Example(), fakes, Path("results"));
        // The 500-byte file is replaced outright by the 52-byte export rather than appended to,
        // and no ".txt" is added to the typed name.
        QCOMPARE(ReadAll(Path("results")).size(), 52);
        QVERIFY(!QFile::exists(Path("results.txt")));
        const int before = static_cast<int>(QDir(dir_.path()).count());
        // An empty answer stands for Cancel: no file appears and no message is shown.
        Save(Example(), fakes, QString());
        QCOMPARE(static_cast<int>(QDir(dir_.path()).count()), before);
        QVERIFY(fakes.messages.messages.empty());
    }

    void writeIntoMissingFolderIsReportedAsAFailure()
    {
        FakeServices fakes;
        QWidget window;
        Save(Example(), fakes, Path("no such folder/out.txt"), &window);
        QVERIFY(!QFile::exists(Path("no such folder/out.txt")));
        QCOMPARE(fakes.messages.messages.size(), std::size_t{1});
        const auto& report = fakes.messages.messages.front();
        QCOMPARE(report.title, QStringLiteral("Application Error"));
        QVERIFY(report.icon == hm::MessageService::Icon::Exclamation);
        // The error text names the handler and a fixed line in the style of the program's error
        // reports.
        QVERIFY2(report.text.contains(QStringLiteral("in Vacantis11/7/2013.Form1.PushButton11_Click at line 120")),
                 qPrintable(report.text));
        // The system's description names the file it concerns.
        const QString named = QStringLiteral(": '") + QDir::toNativeSeparators(Path("no such folder/out.txt")) +
                              QStringLiteral("'\r\nin ");
        // The system's description ends with the native path in quotes, followed by the report's
        // next line.
        QVERIFY2(report.text.contains(named), qPrintable(report.text));
        QVERIFY(hm::Pointer(&window) == hm::PointerState::Arrow);
    }

    void failedWriteLeavesTheExistingFileAsItWas()
    {
#ifdef _WIN32
        QSKIP("Windows has no limit on the size of file a process may write to make a write fail");
#else
        FakeServices fakes;
        const QByteArray old("the results saved last time\r\n");
        WriteAll(Path("kept.txt"), old);
        hm::ListModel big;
        // 200 rows of over 30 bytes each go far past the 256-byte limit set below, so the write
        // must fail partway.
        for (int i = 0; i < 200; ++i)
            big.Add("/some/rather/long/empty/folder/" + std::to_string(i), true);
        {
            // Scoped, so the limit is lifted again before the file is read back.
            const FileSizeLimit limit(256);
            Save(big, fakes, Path("kept.txt"));
        }
        QCOMPARE(ReadAll(Path("kept.txt")), old);
        QCOMPARE(fakes.messages.messages.size(), std::size_t{1});
        QCOMPARE(fakes.messages.messages.front().title, QStringLiteral("Application Error"));
        // No temporary file is left behind either.
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("kept.txt*")}, QDir::Files),
                 QStringList({QStringLiteral("kept.txt")}));
#endif
    }

    void rowsRemovedDuringTheSaveFailWithoutTouchingTheFile()
    {
        FakeServices fakes;
        const QByteArray old("older\r\n");
        WriteAll(Path("during.txt"), old);
        hm::ListModel list = Example();
        QObject context;
        // The timer clears the list while the save hands events on, and the export must then
        // report an error instead of writing a shorter file.
        QTimer::singleShot(0, &context, [&] { list.Clear(); });
        Save(list, fakes, Path("during.txt"));
        QCOMPARE(ReadAll(Path("during.txt")), old);
        QCOMPARE(fakes.messages.messages.size(), std::size_t{1});
        QVERIFY(fakes.messages.messages.front().text.contains(QStringLiteral("PushButton11_Click at line 120")));
    }

    void copyPutsTheTrimmedTickedRowsOnTheClipboardThenSaysHowToPaste()
    {
        FakeServices fakes;
        hm::Services services = fakes.services();
        QWidget window;
        hm::PointerState duringMessage = hm::PointerState::Arrow;
        fakes.messages.onShow = [&](const auto&) { duringMessage = hm::Pointer(&window); };
        hm::ListModel list = Example();
        // Trailing spaces in a name are trimmed for the clipboard, unlike in the padded file.
        list.Add("/tmp/trailing  ", true);
        hm::PushButton12_Click(list, kHeader, services, &window);

        QCOMPARE(fakes.clipboard.text, QStringLiteral("/A/Empty/\r\n/tmp/trailing\r\n"));
        QCOMPARE(fakes.messages.Texts(),
                 QStringList({QStringLiteral("Results have been copied to the clipboard.\r\rClick a text area where "
                                             "you normally type and press Ctrl+V to paste the clipboard.")}));
        QCOMPARE(fakes.messages.messages.front().title, QStringLiteral("Hollowmere"));
        QVERIFY(fakes.messages.messages.front().icon == hm::MessageService::Icon::None);
        // The pointer is still the hourglass while the confirmation is on screen, and the arrow
        // returns only after it closes.
        QVERIFY(duringMessage == hm::PointerState::Hourglass);
        QVERIFY(hm::Pointer(&window) == hm::PointerState::Arrow);
    }

    void copyOfAnEmptyListKeepsTheClipboardButStillShowsTheMessage()
    {
        FakeServices fakes;
        hm::Services services = fakes.services();
        fakes.clipboard.text = QStringLiteral("earlier");
        hm::PushButton12_Click(hm::ListModel(), kHeader, services, nullptr);
        QCOMPARE(fakes.clipboard.text, QStringLiteral("earlier"));
        // With no rows at all the clipboard is never set, yet the how-to-paste message still
        // appears.
        QCOMPARE(fakes.clipboard.setCount, 0);
        QCOMPARE(fakes.messages.messages.size(), std::size_t{1});
    }

    void copyWithNothingTickedEmptiesTheClipboard()
    {
        FakeServices fakes;
        hm::Services services = fakes.services();
        fakes.clipboard.text = QStringLiteral("earlier");
        hm::ListModel list;
        list.Add("/x/", false);
        hm::PushButton12_Click(list, kHeader, services, nullptr);
        QCOMPARE(fakes.clipboard.text, QString());
        // With rows but none ticked, the clipboard is set once, to empty text.
        QCOMPARE(fakes.clipboard.setCount, 1);
    }
};

QTEST_MAIN(ResultExportTest)
#include "result_export_test.moc"
