/*
 * Tests FileExists against a real, a missing, an empty and a NUL-bearing path, and
 * IsVisibleRegularFile against a plain file, a dot-file, a folder, a missing name and an empty
 * path, each built in a fresh temporary folder.
 */
#include "presentation/program_files.h"

#include "write_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace hm;
using hm::testing::WriteFile;

class ProgramFilesTest : public QObject {
    Q_OBJECT

private slots:
    void fileExistsNeedsAReadableTime()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("a.txt"));
        WriteFile(file, "x");
        QVERIFY(FileExists(file));
        QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing.txt"))));
        QVERIFY(!FileExists(QString()));
        // A path holding a NUL character must give false.
        QVERIFY(!FileExists(QString(QChar(0)) + QStringLiteral("bad")));
    }
    void onlyVisibleRegularFilesCount()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("o.cjs"));
        // The same name with a leading dot is expected to count as hidden and be refused.
        const QString hidden = dir.filePath(QStringLiteral(".o.cjs"));
        WriteFile(plain, "a");
        WriteFile(hidden, "a");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(IsVisibleRegularFile(plain));
        QVERIFY(!IsVisibleRegularFile(hidden));
        QVERIFY(!IsVisibleRegularFile(dir.filePath(QStringLiteral("folder"))));
        QVERIFY(!IsVisibleRegularFile(dir.filePath(QStringLiteral("none"))));
        QVERIFY(!IsVisibleRegularFile(QString()));
    }
};

QTEST_MAIN(ProgramFilesTest)
#include "program_files_test.moc"
