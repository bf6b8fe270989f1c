/*
 * Drives the window's FolderDrop in both directions. Drag events are sent to the upper list's
 * viewport, and the drag data offered by the lower list is read back. Each test builds a fresh
 * Fixture: a window on faked services whose program folder is a temporary directory, plus a second
 * temporary directory for the dropped items.
 */
#include "mainwindow/folder_drop.h"

#include "fakes/fake_services.h"
#include "mainwindow/main_window.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using hm::fakes::FakeServices;

namespace {

struct Fixture {
    QTemporaryDir program;
    QTemporaryDir data;
    FakeServices fakes;
    std::unique_ptr<hm::Form1> window;

    Fixture()
    {
        window = std::make_unique<hm::Form1>(fakes.services(), program.path());
        window->Form_Load();
    }
    // This assumes the window has a FolderDrop child; the pointer is dereferenced without a check.
    hm::FolderDrop& Drop() { return *window->findChild<hm::FolderDrop*>(); }
};

} // namespace

class FolderDropTest : public QObject {
    Q_OBJECT
private slots:
    void foldersDroppedOnTheUpperListAreAddedInOrder()
    {
        Fixture f;
        // "b" is created before "a", so the expected order can only come from the drop order, not
        // from sorting by name.
        QVERIFY(QDir(f.data.path()).mkpath(QStringLiteral("b")) && QDir(f.data.path()).mkpath(QStringLiteral("a")));
        QFile file(f.data.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Four items: folder b, a file, a web address, and folder a with a trailing slash. Only
        // the two folders are valid.
        QList<QUrl> urls = {QUrl::fromLocalFile(f.data.filePath(QStringLiteral("b"))),
                            QUrl::fromLocalFile(f.data.filePath(QStringLiteral("notes.txt"))),
                            QUrl(QStringLiteral("https://example.org/folder/")),
                            QUrl::fromLocalFile(f.data.filePath(QStringLiteral("a")) + QStringLiteral("/"))};
        // Each folder gets exactly one trailing separator, so "a/" is not doubled.
        std::vector<std::string> expected = {hm::CorePath(QDir::toNativeSeparators(f.data.filePath(QStringLiteral("b/")))),
                                             hm::CorePath(QDir::toNativeSeparators(f.data.filePath(QStringLiteral("a/"))))};
#ifndef _WIN32
        // A name that is not valid text arrives as its bytes.
        const std::string odd = QFile::encodeName(f.data.path()).toStdString() + "/\xff";
        QVERIFY(mkdir(odd.c_str(), 0700) == 0);
        // The byte 0xFF is percent-encoded in the address, and the expected root is that raw byte.
        urls.push_back(QUrl::fromEncoded(QUrl::fromLocalFile(f.data.path()).toEncoded() + "/%FF"));
        expected.push_back(odd + "/");
#endif
        QMimeData data;
        data.setUrls(urls);
        QWidget* target = f.window->listView1()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // The view has to accept the drag for the drop that follows to mean anything.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);

        std::vector<std::string> roots;
        for (const auto& item : f.window->roots().Items())
            roots.push_back(item.text);
        QVERIFY(roots == expected);
        // One message covers both rejected items, the file and the web address.
        QCOMPARE(f.fakes.messages.Texts(),
                 QStringList{QStringLiteral("2 of the dropped items were not added: only folders on this computer can be.")});
    }

    void theLowerListOffersItsSelectedRowsAsTextAndAddresses()
    {
        Fixture f;
        for (const char* path : {"/data/a b", "/data/skip", "/data/\xff"})
            f.window->results().Add(path, true);
        // With no selected rows there is no drag data.
        QVERIFY(f.Drop().SelectedRowsData() == nullptr);
        QItemSelectionModel* selection = f.window->listView2()->selectionModel();
        // Rows 2 and 0 are selected in that order, yet the data lists them as 0 then 2. Row 1,
        // "/data/skip", is left out.
        for (int row : {2, 0})
            selection->select(f.window->listView2()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        std::unique_ptr<QMimeData> data(f.Drop().SelectedRowsData());
#ifdef _WIN32
        QCOMPARE(data->urls().size(), 2);
#else
        // Plain text joins paths with "\n" and has no trailing newline. The URI list
        // percent-encodes and ends every line with CRLF.
        QCOMPARE(data->data(QStringLiteral("text/plain")), QByteArray("/data/a b\n/data/\xff"));
        QCOMPARE(data->data(QStringLiteral("text/uri-list")), QByteArray("file:///data/a%20b\r\nfile:///data/%FF\r\n"));
        QCOMPARE(data->urls().value(0).toLocalFile(), QStringLiteral("/data/a b"));
#endif
    }
};

QTEST_MAIN(FolderDropTest)
#include "folder_drop_test.moc"
