#include "platform/qtcore/qt_settings_store.h"
#include "settings/options.h"
#include "settings/stored_scan_options.h"
#include "fakes/watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <optional>
#include <string>

namespace hm {
namespace {

// Points the user's configuration folder at a fresh temporary folder for the
// life of one test, and puts the old value back afterwards. Qt keeps the
// first configuration folder it sees for the whole process, so only one test
// relies on this; the others name their file.
class TemporaryConfigHome {
public:
    TemporaryConfigHome()
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit().constData(), 1);
    }
    ~TemporaryConfigHome()
    {
        if (old_)
            setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    QString Path() const { return dir_.path(); }
    bool IsValid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
    std::optional<std::string> old_;
};

TEST(QtSettingsStore, DefaultStoreLivesInTheConfigurationFolder)
{
    TemporaryConfigHome home;
    ASSERT_TRUE(home.IsValid());
    {
        QtSettingsStore store;
        EXPECT_EQ(QFileInfo(store.FileName()).absoluteFilePath(),
                  QFileInfo(QDir(home.Path()).filePath("Quillfern.ini")).absoluteFilePath());
        SaveSetting(store, keys::Check1, "0");
    }
    QFile file(QDir(home.Path()).filePath("Quillfern.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Hollowmere]")) << text.constData();
    EXPECT_TRUE(text.contains("Check1=0")) << text.constData();

    // A new store on the same folder, as at the next start, reads it back.
    QtSettingsStore again;
    EXPECT_EQ(GetSetting(again, keys::Check1, "1"), "0");
}

TEST(QtSettingsStore, MissingKeyGivesTheDefaultAndCreatesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath("Quillfern.ini");
    QtSettingsStore store(file);
    EXPECT_EQ(GetSetting(store, keys::Text1, kDefaultIgnoreList), kDefaultIgnoreList);
    EXPECT_EQ(GetSetting(store, keys::Check3, "0"), "0");
    EXPECT_FALSE(QFile::exists(file));
}

TEST(QtSettingsStore, EmptyTextIsAStoredValue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath("Quillfern.ini");
    {
        QtSettingsStore store(file);
        SaveSetting(store, keys::Text1, "");
    }
    QtSettingsStore store(file);
    EXPECT_EQ(GetSetting(store, keys::Text1, kDefaultIgnoreList), "");
    EXPECT_TRUE(StoredScanOptions::Read(store).ignoreNames.empty());
}

TEST(QtSettingsStore, SaveRaisesTheChangeCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtSettingsStore store(QDir(dir.path()).filePath("Quillfern.ini"));
    const auto before = store.ChangeCount();
    SaveSetting(store, keys::Check2, "0");
    EXPECT_GT(store.ChangeCount(), before);
}

// Another copy of the program, or a hand edit, changes the file: the next
// read sees it at once, and a scan's options follow within a moment.
TEST(QtSettingsStore, SeesChangesMadeFromOutside)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath("Quillfern.ini");
    QtSettingsStore store(file);
    SaveSetting(store, keys::Check1, "1");
    EXPECT_EQ(GetSetting(store, keys::Check1, "?"), "1");

    const auto before = store.ChangeCount();
    {
        QtSettingsStore other(file);
        SaveSetting(other, keys::Check1, "0");
    }
    EXPECT_EQ(GetSetting(store, keys::Check1, "?"), "0");
    EXPECT_GT(store.ChangeCount(), before);

    // Written by hand, without QSettings: the options a scan reads follow.
    StoredScanOptions source(store);
    EXPECT_TRUE(source.Current().skipSystemFolders);
    QFile edit(file);
    ASSERT_TRUE(edit.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edit.write("[Hollowmere]\nCheck1=0\nCheck2=0\nText1=Only\n");
    edit.close();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.Current().skipSystemFolders && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(source.Current().skipSystemFolders);
    EXPECT_EQ(source.Current().ignoreNames, std::vector<std::string>{"Only"});
}

// A settings file that is a FIFO or a device is never opened: reads give the
// defaults at once, writes write nothing, and the store says why.
TEST(QtSettingsStore, FileThatIsNotARegularFileStandsForAnEmptyStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = QDir(dir.path()).filePath("Quillfern.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        const auto readsDefaults = [&] {
            QtSettingsStore store(path);
            SaveSetting(store, keys::Check1, "0");
            return GetSetting(store, keys::Check1, "1") == "1" &&
                   GetSetting(store, keys::Text1, kDefaultIgnoreList) == kDefaultIgnoreList &&
                   store.Problem() == "'" + QFile::encodeName(path).toStdString() + "' is not a regular file";
        };
        EXPECT_EQ(testing::RunWithin(std::chrono::seconds(1), readsDefaults), testing::ChildEnd::Passed)
            << path.toStdString();
    }
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // A FIFO put in the place of a file the store has read: the next read
    // gives the default instead of waiting for a writer.
    const QString swapped = QDir(dir.path()).filePath("swapped.ini");
    QtSettingsStore store(swapped);
    SaveSetting(store, keys::Check1, "0");
    EXPECT_EQ(GetSetting(store, keys::Check1, "1"), "0");
    EXPECT_EQ(store.Problem(), "");
    ASSERT_TRUE(QFile::remove(swapped));
    ASSERT_EQ(::mkfifo(QFile::encodeName(swapped).constData(), 0600), 0);
    const auto fallsBack = [&] {
        return GetSetting(store, keys::Check1, "1") == "1" && store.Problem().find("is not a regular file") != std::string::npos;
    };
    EXPECT_EQ(testing::RunWithin(std::chrono::seconds(1), fallsBack), testing::ChildEnd::Passed);
}

// Nor is one that can't be read (a write would replace what it holds) or is
// far too large to be settings (QSettings takes several times its size).
TEST(QtSettingsStore, UnreadableOrHugeFileStandsForAnEmptyStore)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const std::string locked = QFile::encodeName(dir.path()).toStdString() + "/locked.ini";
    const std::string huge = QFile::encodeName(dir.path()).toStdString() + "/huge.ini";
    const std::string text = "[Hollowmere]\nCheck1=0\n";
    for (const auto& [path, mode] : {std::pair{locked, 0200}, std::pair{huge, 0644}}) {
        std::ofstream(path) << text;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    ASSERT_EQ(::truncate(huge.c_str(), (4 << 20) + 1), 0);
    for (const auto& [path, problem] : {std::pair{locked, "' can't be read: " + std::string(std::strerror(EACCES))},
                                        std::pair{huge, std::string("' is larger than 4 MiB; it is not read")}}) {
        const auto readsDefaults = [&] {
            if (::geteuid() == 0 && ::setuid(65534) != 0) // root reads every file
                return false;
            QtSettingsStore store(QFile::decodeName(path.c_str()));
            SaveSetting(store, keys::Check2, "0");
            return GetSetting(store, keys::Check1, "1") == "1" && store.Problem() == "'" + path + problem;
        };
        EXPECT_EQ(testing::RunWithin(std::chrono::seconds(5), readsDefaults), testing::ChildEnd::Passed) << problem;
        std::ifstream in(path); // as it was: nothing written over it
        const std::string after(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(after.substr(0, after.find('\0')), text);
    }
}

class QtSettingsRoundTrip : public ::testing::TestWithParam<std::string> {};

// Written by one store, read back by a fresh store on the same file, so the
// value really went through the file.
TEST_P(QtSettingsRoundTrip, ValueComesBackExactly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath("Quillfern.ini");
    {
        QtSettingsStore store(file);
        SaveSetting(store, keys::Text1, GetParam());
        EXPECT_EQ(GetSetting(store, keys::Text1, "?"), GetParam());
    }
    ASSERT_TRUE(QFile::exists(file));
    QtSettingsStore store(file);
    EXPECT_EQ(GetSetting(store, keys::Text1, "?"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Values, QtSettingsRoundTrip,
    ::testing::Values(std::string(kDefaultIgnoreList), std::string("a\r\nb\r\n"), std::string("\r\n\r\n"),
                      std::string("lone\rcr and lone\nlf"), std::string("a, b, c"), std::string("a,b"),
                      std::string("key=value"), std::string("semi;colon"), std::string("\"quoted\""),
                      std::string("it's"), std::string("back\\slash"), std::string("  blanks around  "),
                      std::string(" "), std::string("\t tab"), std::string("Grüße, 日本語, 😀"),
                      std::string("[Hollowmere]"), std::string("#comment"), std::string("@Variant(x)"),
                      std::string("1"), std::string("true"), std::string(""),
                      std::string("\xEF\xBB\xBF" "begins with a byte-order mark")));

TEST(QtSettingsStore, HandWrittenListReadsAsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath("Quillfern.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Hollowmere]\nText1=a, b\nCheck1=abc\n");
    file.close();

    QtSettingsStore store(path);
    EXPECT_EQ(GetSetting(store, keys::Text1, ""), "a, b");
    EXPECT_EQ(ReadIntegerSetting(store, keys::Check1, 1), 1);
}

TEST(QtSettingsStore, UnwritableFolderFailsQuietly)
{
    // A file that can't be created: nothing is reported, the run goes on
    // with the value it wrote, and nothing lands on disk.
    const QString path = QStringLiteral("/proc/hollowmere-no-such-dir/Quillfern.ini");
    QtSettingsStore store(path);
    SaveSetting(store, keys::Check1, "0");
    EXPECT_EQ(GetSetting(store, keys::Check1, "1"), "0");
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace hm
