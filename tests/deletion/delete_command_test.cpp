// The delete command end to end: a result list, fake services and a real
// folder tree; the real trash lives in a private XDG_DATA_HOME that main sets
// before the trash reads it.

#include "deletion/delete_command.h"
#include "deletion/delete_folder.h"
#include "presentation/list_model.h"
#include "platform/trash.h"
#include "settings/options.h"

#include "fakes/fake_services.h"
#include "fakes/fake_trash.h"
#include "fakes/temp_tree.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <memory>
#include <stdexcept>

using hm::testing::Exists;
using hm::testing::ReadFile;
using hm::testing::TempTree;
using Answer = hm::MessageService::Answer;

namespace {

// Root of the private data home that main creates before any test runs; on POSIX the real trash
// keeps its Trash/info and Trash/files folders below it, and InTrash reads them from here.
std::string gDataHome;

// Turns the library's std::string texts into QString, reading them as UTF-8, so they compare with
// the texts the fake message service records.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

#ifndef _WIN32
// Finds a trashed folder by its base name: an info entry whose stem starts with that name counts
// only if a same-named entry also sits under Trash/files. For example, ".../data/plain" gives base
// "plain", which matches "plain.trashinfo" (stem "plain") when "Trash/files/plain" exists.
bool InTrash(const std::string& original)
{
    const std::filesystem::path info = gDataHome + "/Trash/info";
    // Until something has been trashed in this data home there may be no info folder, and
    // directory_iterator would throw on a missing folder.
    if (!std::filesystem::exists(info))
        return false;
    const std::string base = std::filesystem::path(original).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(info))
        if (entry.path().stem().string().rfind(base, 0) == 0 &&
            Exists(gDataHome + "/Trash/files/" + entry.path().stem().string()))
            return true;
    return false;
}
#endif

// Every move throws, so each checked entry drives the command's exception report rather than an
// ordinary refusal.
class ThrowingTrash final : public hm::TrashService {
public:
    Result MoveToTrash(const std::string&) override { throw std::runtime_error("Disk on fire"); }
};

// Holds each move until the test opens the gate, or gives up after a while so
// that a removal stuck on the window thread fails instead of hanging.
class GateTrash final : public hm::TrashService {
public:
    // Sets entered before taking the lock so the window thread can see the move has started while
    // it still blocks. The predicate form of wait_for covers both spurious wakeups and an Open
    // that runs before the wait begins. std::filesystem::remove deletes only an empty folder or a
    // file.
    Result MoveToTrash(const std::string& path) override
    {
        entered = true;
        std::unique_lock lock(mutex_);
        const bool open = opened_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; });
        if (!open)
            return Result{false, "the gate stayed shut", {}, {}};
        std::filesystem::remove(path);
        return Result{true, {}, {}, {}};
    }
    // The flag is set under the mutex and the notification sent after it is released; a waiter
    // that wakes rechecks open_ under the same mutex.
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

    // Atomic because the removal thread writes it and the window thread's timer reads it.
    std::atomic<bool> entered{false};

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace

// Qt Test runs init before each private slot, so every test starts with a fresh folder tree, fresh
// fakes and an empty list. services is a copy of the fakes' bundle; a test may point its trash at
// its own service for that test alone.
class DeleteCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempTree> tree;
    std::unique_ptr<hm::fakes::FakeServices> fakes;
    hm::Services services;
    hm::ListModel results;

    // The three-argument call runs the command with default hooks; the hooks test calls the
    // four-argument form itself.
    void Run() { hm::PushButton5_Click(results, services, nullptr); }
    std::vector<hm::ListModel::Item> Items() const { return results.Items(); }

private slots:
    void init()
    {
        tree = std::make_unique<TempTree>();
        fakes = std::make_unique<hm::fakes::FakeServices>();
        services = fakes->services();
        results.Clear();
    }

    // Unticked entries, including one naming a folder that does not exist, are neither removed
    // from the list nor passed to the trash, and the run still ends with a plain "Done." box (Ok
    // button, no icon).
    void nothingCheckedTouchesNothingAndSaysDone()
    {
        const std::string a = tree->Folder("a");
        results.Add(a, false);
        results.Add(tree->Path("never"), false);
        Run();
        QCOMPARE(fakes->messages.Texts(), QStringList{"Done."});
        QCOMPARE(fakes->messages.messages[0].title, QString("Hollowmere"));
        QVERIFY(fakes->messages.messages[0].buttons == hm::MessageService::Buttons::Ok);
        QVERIFY(fakes->messages.messages[0].icon == hm::MessageService::Icon::None);
        QCOMPARE(results.Count(), std::size_t(2));
        QVERIFY(Exists(a));
        QVERIFY(fakes->trash.requested.empty());

        // A second run over an empty list also ends with just "Done.".
        results.Clear();
        fakes->messages.messages.clear();
        Run();
        QCOMPARE(fakes->messages.Texts(), QStringList{"Done."});
    }

    void everyCheckedFolderGoesToTheRealTrash()
    {
#ifdef _WIN32
        if (hm::testing::UnderWine())
            QSKIP("Wine has no working IFileOperation: its recycle bin takes no folder");
#endif
        // The unique_ptr owns the real trash for the whole test, because services.trash only
        // borrows a raw pointer to it.
        const std::unique_ptr<hm::TrashService> realTrash = hm::UserTrash();
        services.trash = realTrash.get();
        const std::string plain = tree->Folder("data/plain");
        const std::string spaced = tree->Folder("data/with space ü");
        const std::string hidden = tree->Folder("data/.hidden");
        // Plain, spaced-with-non-ASCII and dot-led names check that the real trash takes each kind
        // of name.
        for (const std::string& p : {plain, spaced, hidden})
            results.Add(p, true);
        Run();
        QCOMPARE(fakes->messages.Texts(), QStringList{"Done."});
        QCOMPARE(results.Count(), std::size_t(0));
        for (const std::string& p : {plain, spaced, hidden}) {
            QVERIFY2(!Exists(p), p.c_str());
#ifndef _WIN32 // the recycle bin keeps no folder of its own to look into
            QVERIFY2(InTrash(p), p.c_str());
#endif
        }
    }

    // A mixed list: a relative name, a folder the trash refuses, a good one, one already gone, one
    // that gained a file, and an unticked one. The reasons for the folders that stay are joined in
    // list order into one message shown before "Done.".
    void foldersThatStayKeepEntryAndTickAndAreNamedOnce()
    {
        hm::fakes::RenamingTrash trash(tree->Folder("bin"));
        services.trash = &trash;
        const std::string refused = tree->Folder("data/refused");
        trash.refusals[refused] = "Operation not permitted";
        const std::string good = tree->Folder("data/good");
        const std::string vanished = tree->Path("data/vanished");
        const std::string gained = tree->Folder("data/gained");
        const std::string file = tree->File("data/gained/new.txt", "made after the scan");

        results.Add("relative/path", true);
        results.Add(refused, true);
        results.Add(good, true);
        results.Add(vanished, true);
        results.Add(gained, true);
        results.Add(tree->Folder("data/unticked"), false);
        Run();

        // A folder removed outside the program leaves the list without a word.
        const QString expected = Q(hm::NotFullyQualifiedText("relative/path")) + "\r" +
                                 Q(hm::TrashRefusedText(refused, "Operation not permitted")) + "\r" +
                                 Q(hm::NoLongerEmptyText(gained));
        QCOMPARE(fakes->messages.Texts(), (QStringList{expected, "Done."}));
        QVERIFY(expected.contains("'relative/path' is not a fully qualified name on the local machine"));
        // The reasons are separated by bare carriage returns only.
        QVERIFY(!expected.contains('\n'));

        // Four entries remain: the three that stayed, still ticked and in their old order, then
        // the unticked folder. The good and vanished entries have left the list.
        const std::vector<hm::ListModel::Item> left = Items();
        QCOMPARE(left.size(), std::size_t(4));
        QCOMPARE(left[0].text, std::string("relative/path"));
        QCOMPARE(left[1].text, refused);
        QCOMPARE(left[2].text, gained);
        for (int i = 0; i < 3; ++i)
            QVERIFY(left[i].checked);
        QVERIFY(!left[3].checked);
        QVERIFY(!Exists(good));
        QVERIFY(Exists(refused));
        QCOMPARE(ReadFile(file), std::string("made after the scan"));
    }

    // The same folder appears unticked and then ticked. After the ticked copy is processed, only
    // the unticked entry remains, at position 1 (the list counts from 1), even though its folder
    // is gone.
    void processedEntryLeavesNotAnUntickedCopy()
    {
        const std::string twin = tree->Folder("data/twin");
        results.Add(twin, false);
        results.Add(twin, true);
        hm::fakes::RenamingTrash trash(tree->Folder("bin"));
        services.trash = &trash;
        Run();
        QCOMPARE(results.Count(), std::size_t(1));
        QVERIFY(!results.Checked(1));
        QCOMPARE(results.Text(1), twin);
        QVERIFY(!Exists(twin));
        QCOMPARE(fakes->messages.Texts(), QStringList{"Done."});
    }

    // A folder ticked twice goes in one move, and ticked folders nested in an earlier one go with
    // it. Only twice and outer are sent to the trash, yet all five entries leave the list.
    void sameFolderTickedTwiceAndNestedFoldersAllLeave()
    {
        hm::fakes::RenamingTrash trash(tree->Folder("bin"));
        services.trash = &trash;
        const std::string twice = tree->Folder("data/twice");
        const std::string outer = tree->Folder("data/outer");
        const std::string inner = tree->Folder("data/outer/inner");
        const std::string innermost = tree->Folder("data/outer/inner/most");
        results.Add(twice, true);
        results.Add(outer, true);
        results.Add(twice, true);
        results.Add(inner, true);
        results.Add(innermost, true);
        Run();
        QCOMPARE(fakes->messages.Texts(), QStringList{"Done."});
        QCOMPARE(results.Count(), std::size_t(0));
        QCOMPARE(trash.requested, (std::vector<std::string>{twice, outer}));
    }

    // Combo1 set to "1" selects deleting for good. There are 1,234 checked entries (a, b and 1,232
    // missing paths) plus c, which is unticked, giving 1,235. Answering No to the question leaves
    // every entry and folder untouched.
    void directlyAsksFirstAndNoTouchesNothing()
    {
        hm::SaveSetting(fakes->settings, hm::keys::Combo1, "1");
        const std::string a = tree->Folder("data/a");
        const std::string b = tree->Folder("data/b");
        results.Add(a, true);
        results.Add(tree->Folder("data/c"), false);
        results.Add(b, true);
        for (int i = 0; i < 1232; ++i)
            results.Add(tree->Path("data/missing"), true);
        fakes->messages.answers.push_back(Answer::No);
        Run();
        // Counted as the progress dialog counts; Enter and Escape answer No.
        QCOMPARE(fakes->messages.Texts(),
                 QStringList{"Delete the 1,234 checked folders permanently? They will not go to the trash."});
        QVERIFY(fakes->messages.messages[0].buttons == hm::MessageService::Buttons::YesNoDefaultNo);
        QVERIFY(fakes->messages.messages[0].icon == hm::MessageService::Icon::Exclamation);
        QCOMPARE(fakes->messages.messages[0].title, QString("Hollowmere"));
        QCOMPARE(results.Count(), std::size_t(1235));
        QVERIFY(Exists(a) && Exists(b));
        QVERIFY(fakes->trash.requested.empty());
    }

    // The fake throws when it shows the Yes/No question. The command reports that exception in a
    // second, error message and then acts as if the answer were No, so nothing is deleted.
    void directlyTakesAFailedQuestionAsNo()
    {
        hm::SaveSetting(fakes->settings, hm::keys::Combo1, "1");
        const std::string a = tree->Folder("data/a");
        results.Add(a, true);
        fakes->messages.onShow = [](const hm::fakes::FakeMessageService::Message& m) {
            if (m.buttons == hm::MessageService::Buttons::YesNoDefaultNo)
                throw std::runtime_error("No display");
        };
        Run();
        QCOMPARE(fakes->messages.messages.size(), std::size_t(2));
        QVERIFY(fakes->messages.messages[1].text.startsWith(
            "No display\r\nin Vacantis11/7/2013.Form1.PushButton5_Click at line 106\r\r"));
        QVERIFY(Exists(a));
        QCOMPARE(results.Count(), std::size_t(1));
    }

    // Check1 set to "1" makes zero-byte files count as empty. Of the five ticked entries only full
    // stays, because of a file with content three levels down. Its entry stays ticked, while the
    // other entries and their folders go without any trash request.
    void directlyRemovesForGoodButNeverAFileWithContent()
    {
        hm::SaveSetting(fakes->settings, hm::keys::Combo1, "1");
        hm::SaveSetting(fakes->settings, hm::keys::Check1, "1");
        const std::string empty = tree->Folder("data/empty/sub");
        const std::string zeroes = tree->Folder("data/zeroes");
        tree->EmptyFile("data/zeroes/a/zero.log");
        const std::string full = tree->Folder("data/full");
        const std::string kept = tree->File("data/full/deep/down/kept.txt", "content");
        results.Add(tree->Path("data/empty"), true);
        results.Add(empty, true);
        results.Add(zeroes, true);
        results.Add(tree->Path("data/zeroes/a"), true);
        results.Add(full, true);
        fakes->messages.answers.push_back(Answer::Yes);
        Run();
        QCOMPARE(fakes->messages.Texts(),
                 (QStringList{"Delete the 5 checked folders permanently? They will not go to the trash.",
                              Q(hm::NoLongerEmptyText(full)), "Done."}));
        QVERIFY(!Exists(tree->Path("data/empty")));
        QVERIFY(!Exists(zeroes));
        QCOMPARE(ReadFile(kept), std::string("content"));
        QVERIFY(fakes->trash.requested.empty());
        QCOMPARE(results.Count(), std::size_t(1));
        QCOMPARE(results.Text(1), full);
        QVERIFY(results.Checked(1));
    }

    // With Check1 "0" a single zero-byte file keeps its folder. The question for one folder uses
    // the singular wording.
    void directlyKeepsZeroByteFilesWhenTheyDoNotCountAsEmpty()
    {
        hm::SaveSetting(fakes->settings, hm::keys::Combo1, "1");
        hm::SaveSetting(fakes->settings, hm::keys::Check1, "0");
        const std::string folder = tree->Folder("data/z");
        const std::string zero = tree->EmptyFile("data/z/zero");
        results.Add(folder, true);
        Run();
        QCOMPARE(fakes->messages.Texts(),
                 (QStringList{"Delete the checked folder permanently? It will not go to the trash.",
                              Q(hm::NoLongerEmptyText(folder)), "Done."}));
        QVERIFY(Exists(zero));
        QCOMPARE(results.Count(), std::size_t(1));
    }

    // The zero-delay timer fires only when the window thread's event loop runs. If the removal ran
    // on the window thread, the timer would first fire after MoveToTrash returned, the gate would
    // time out after five seconds, and windowRanMeanwhile would stay false. holdsMeanwhile shows
    // the commands were held (true) while the removal was under way and released (false) only
    // afterwards.
    void removalRunsOffTheWindowThreadWithTheCommandsHeld()
    {
        GateTrash gate;
        services.trash = &gate;
        const std::string folder = tree->Folder("data/slow");
        results.Add(folder, true);
        std::vector<bool> holds;
        bool windowRanMeanwhile = false;
        std::vector<bool> holdsMeanwhile;
        hm::DeletionHooks hooks;
        hooks.holdCommands = [&](bool running) { holds.push_back(running); };
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 5000 && !gate.entered; ++i)
                QThread::msleep(1);
            windowRanMeanwhile = gate.entered;
            holdsMeanwhile = holds;
            gate.Open();
        });
        hm::PushButton5_Click(results, services, nullptr, hooks);
        QVERIFY(windowRanMeanwhile);
        QCOMPARE(holdsMeanwhile, std::vector<bool>{true});
        QCOMPARE(holds, (std::vector<bool>{true, false}));
        QCOMPARE(fakes->messages.Texts(), QStringList{"Done."});
        QCOMPARE(results.Count(), std::size_t(0));
        QVERIFY(!Exists(folder));
    }

    // Each of the two entries throws. Each exception gets its own "Application Error" box with the
    // same text, then one message names both folders as not removed, then "Done." Both entries
    // stay ticked and both folders remain.
    void failureIsReportedAndTheNextEntryStillRuns()
    {
        ThrowingTrash throwing;
        services.trash = &throwing;
        const std::string first = tree->Folder("data/first");
        const std::string second = tree->Folder("data/second");
        results.Add(first, true);
        results.Add(second, true);
        Run();
        const QStringList texts = fakes->messages.Texts();
        QCOMPARE(texts.size(), 4);
        QCOMPARE(fakes->messages.messages[0].title, QString("Application Error"));
        QVERIFY(fakes->messages.messages[0].icon == hm::MessageService::Icon::Exclamation);
        QVERIFY(texts[0].startsWith("Disk on fire\r\nin Vacantis11/7/2013.Form1.PushButton5_Click at line 110\r\r"));
        QCOMPARE(texts[1], texts[0]);
        QCOMPARE(texts[2], Q(hm::NotRemovedText(first, "Disk on fire")) + "\r" +
                               Q(hm::NotRemovedText(second, "Disk on fire")));
        QCOMPARE(texts[3], QString("Done."));
        QCOMPARE(results.Count(), std::size_t(2));
        QVERIFY(results.Checked(1) && results.Checked(2));
        QVERIFY(Exists(first) && Exists(second));
    }
};

int main(int argc, char** argv)
{
    // dataHome is local to main, so the data home outlives every test slot and is removed only
    // after qExec returns. On Windows the variable is not set and the path only serves as a base.
    TempTree dataHome;
    gDataHome = dataHome.Path("data");
    std::filesystem::create_directories(gDataHome);
#ifndef _WIN32
    ::setenv("XDG_DATA_HOME", gDataHome.c_str(), 1);
#endif
    // The environment is set before the QApplication and the test object exist, so nothing can
    // read the data home earlier.
    QApplication app(argc, argv);
    DeleteCommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "delete_command_test.moc"
