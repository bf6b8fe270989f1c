/*
 * Tests for the main window's layout, its start-up, and its button and key commands. Each Fixture
 * builds a window over FakeServices and a temporary program folder, with or without a "Samples"
 * folder. Tests call Form_Load when they need start-up, then drive the window by clicking buttons,
 * sending keys or writing to the roots and results models directly. Results are read back from
 * those models, from the fakes' records of messages, dialogs, browser, trash, clipboard and random
 * draws, and from the real folders start-up creates. List models count items from 1, while Qt
 * model indexes count rows from 0.
 */
#include "mainwindow/main_window.h"
#include "mainwindow/home_page.h"

#include "fakes/fake_services.h"
#include "mainwindow/sample_folders.h"
#include "platform/qt/qt_message_service.h"
#include "presentation/qt_list_model.h"
#include "platform/qt/utf8_text.h"
#include "presentation/pointer.h"
#include "presentation/twips.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTableView>

#include <memory>

using hm::Form1;
using hm::Twips;
using hm::fakes::FakeServices;

namespace {

// A window over fakes and a program folder of its own, with "Samples" in it.
struct Fixture {
    // The program folder is removed with the fixture, so each test starts with no samples on disk.
    QTemporaryDir program;
    FakeServices fakes;
    std::unique_ptr<Form1> window;

    // Passing false leaves out "Samples", so start-up has to place the sample folders in the
    // user's data folder.
    explicit Fixture(bool withSamples = true)
    {
        if (withSamples)
            QDir(program.path()).mkdir(QStringLiteral("Samples"));
        // The window gets the program path as its own folder; start-up looks for "Samples" and the
        // home page from that path.
        window = std::make_unique<Form1>(fakes.services(), program.path());
    }
    QString Sample(int n) const
    {
        // The path of the n-th sample folder that start-up is expected to create beside the
        // program.
        return program.path() + QStringLiteral("/Samples/This one is empty ") + QString::number(n);
    }
};

// Copies the entry texts of a list model in order, for comparison with expected vectors.
std::vector<std::string> Texts(const hm::ListModel& list)
{
    std::vector<std::string> texts;
    for (const auto& item : list.Items())
        texts.push_back(item.text);
    return texts;
}

// Sends a single mouse move to the widget's centre with no buttons pressed, so the window can
// react to the pointer entering that area.
void MoveOver(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dataHome_;
private slots:
    void initTestCase();
    void windowIsFixedWhiteAndMinimisable();
    void layoutMatchesTheDesign_data();
    void layoutMatchesTheDesign();
    void tabOrderFollowsTheDesign();
    void fontsOfListsAndButtons();
    void noColumnBeforeStartUp();
    void startUpSetsCaptionAndColumns();
    void startUpCreatesSampleFoldersOnce();
    void startUpLeavesAFileInTheWayAlone();
    void startUpWithoutSamplesBesideTheProgramUsesTheDataFolder();
    void homePageOpensOnlyForSeven_data();
    void homePageOpensOnlyForSeven();
    void homePageIsTheProgramsOwnPage();
    void addOneFolderForms();
    void addOneFolderCancelChangesNothing();
    void deleteKeyRemovesTheSelectedEntry_data();
    void deleteKeyRemovesTheSelectedEntry();
    void deleteKeyWithoutSelectionDoesNothing();
    void clearListsTouchOnlyTheirOwnList();
    void checkAndUncheckAll();
    void countsBeyondSixteenBits();
    void pointerFeedbackNeverReplacesTheHourglass();
    void otherButtonsReachTheirCommands();
    void enterOnAFocusedButtonClicksIt();
    void longPathsAreElidedInTheMiddle();
    void messageBoxesAreWideEnoughForTheirTitle();
    void harmfulQuestionAnswersNoToEnterAndEscape();
};

void MainWindowTest::initTestCase()
{
    // Where Arial is not installed, Qt renders with the substitute, while the font still reports
    // Arial as its family.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    // The user's data folder of these tests, where start-up may put the samples.
    QVERIFY(dataHome_.isValid());
    // Points the user's data folder at a temporary directory, so start-up cannot write samples
    // into the real one.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_.path()));
}

void MainWindowTest::windowIsFixedWhiteAndMinimisable()
{
    Fixture f;
    Form1& w = *f.window;
    QCOMPARE(w.objectName(), QStringLiteral("Form1"));
    // Minimum and maximum size are equal, so the window cannot be resized.
    QCOMPARE(w.minimumSize(), QSize(536, 528));
    QCOMPARE(w.maximumSize(), QSize(536, 528));
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // CustomizeWindowHint makes the window system honour the chosen buttons, which leaves out
    // maximise.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::white));
    // The background is only painted white if autoFillBackground is on; the palette alone does not
    // paint it.
    QVERIFY(w.autoFillBackground());
}

void MainWindowTest::layoutMatchesTheDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    // Each row gives a control's name, its design rectangle in twips and its caption; lists have
    // an empty caption.
    auto row = [](const char* name, int l, int t, int w, int h, const char* caption) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h) << QString::fromLatin1(caption);
    };
    row("ListView1", 120, 120, 7800, 1440, "");
    row("PushButton6", 120, 1650, 3840, 405, "Add One Folder");
    row("PushButton1", 4080, 1650, 3840, 405, "Load List Of Folders From File");
    row("PushButton7", 120, 2160, 3840, 405, "Clear List");
    row("ListView2", 120, 3645, 7800, 2640, "");
    row("PushButton4", 120, 3150, 7800, 405, "Start Scanning For Empty Folders ");
    row("PushButton2", 120, 6375, 3840, 405, "Check All");
    row("PushButton3", 4080, 6375, 3840, 405, "Uncheck All");
    row("PushButton5", 4080, 6885, 3840, 405, "Send Checked To Recycle Bin");
    row("PushButton8", 120, 2655, 7800, 405, "Settings");
    row("PushButton9", 120, 6885, 3840, 405, "Clear List");
    row("PushButton10", 4080, 2160, 3840, 405, "Load Sample/Example Folders");
    row("PushButton11", 120, 7395, 3840, 405, "Save As Text File");
    row("PushButton12", 4080, 7395, 3840, 405, "Copy To Clipboard");
}

void MainWindowTest::layoutMatchesTheDesign()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    Fixture f;
    auto* control = f.window->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), f.window.get());
    // Every coordinate goes through Twips, so the design rectangle and the pixel geometry can only
    // match through that one conversion.
    QCOMPARE(control->geometry(),
             QRect(Twips(twips.x()), Twips(twips.y()), Twips(twips.width()), Twips(twips.height())));
    if (auto* b = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(b->text(), caption);
        // "PushButton" is 10 characters, so mid(10) leaves the number that button(n) is indexed
        // by, such as 12 for "PushButton12".
        QCOMPARE(f.window->button(name.mid(10).toInt()), b);
    } else {
        QVERIFY(qobject_cast<QTableView*>(control));
    }
}

void MainWindowTest::tabOrderFollowsTheDesign()
{
    Fixture f;
    const QStringList order = {"ListView1",   "PushButton6", "PushButton1",  "PushButton7", "ListView2",
                               "PushButton4", "PushButton2", "PushButton3",  "PushButton5", "PushButton8",
                               "PushButton9", "PushButton10", "PushButton11", "PushButton12"};
    // Starts from the first list and follows the focus chain, skipping widgets that do not take
    // tab focus.
    QWidget* current = f.window->findChild<QWidget*>(order.first());
    for (int i = 1; i < order.size(); ++i) {
        // The next widget in the chain that takes tab focus.
        QWidget* next = current->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        QVERIFY(next);
        QCOMPARE(next->objectName(), order.at(i));
        current = next;
    }
    // The Start button's caption is 33 characters long, which includes the trailing space in the
    // design.
    QCOMPARE(f.window->button(4)->text().size(), 33);
}

void MainWindowTest::fontsOfListsAndButtons()
{
    Fixture f;
    for (QTableView* list : {f.window->listView1(), f.window->listView2()}) {
        QCOMPARE(list->font().family(), QStringLiteral("Arial"));
        // The lists use a 9-point bold font; buttons below use 11.25 points.
        QCOMPARE(list->font().pointSizeF(), 9.0);
        QVERIFY(list->font().bold());
    }
    for (int n = 1; n <= 12; ++n) {
        const QFont font = f.window->button(n)->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSizeF(), 11.25);
        QVERIFY(font.bold());
    }
}

void MainWindowTest::noColumnBeforeStartUp()
{
    Fixture f;
    // Before Form_Load neither list shows a header and the roots model has no header text.
    QVERIFY(f.window->listView1()->horizontalHeader()->isHidden());
    QVERIFY(f.window->listView2()->horizontalHeader()->isHidden());
    QCOMPARE(f.window->rootsModel().HeaderText(), QString());
    // Constructing the window alone creates no sample folders.
    QVERIFY(!QFileInfo::exists(f.Sample(1)));
}

void MainWindowTest::startUpSetsCaptionAndColumns()
{
    Fixture f;
    f.window->Form_Load();
    Form1& w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Hollowmere"));
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(!w.listView1()->horizontalHeader()->isHidden());
    QVERIFY(!w.listView2()->horizontalHeader()->isHidden());
    QCOMPARE(w.listView1()->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Folders To Scan For Empty Folders"));
    QCOMPARE(w.listView2()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Empty Folders"));
    // Both columns get the same width from the design's twips.
    QCOMPARE(w.listView1()->columnWidth(0), Twips(7000));
    QCOMPARE(w.listView2()->columnWidth(0), Twips(7000));
    QCOMPARE(w.listView1()->model()->columnCount(), 1);
    // Both lists start empty, nothing is shown, and without a skin file the window stays white.
    QCOMPARE(w.roots().Count(), std::size_t(0));
    QCOMPARE(w.results().Count(), std::size_t(0));
    // A normal start-up shows no message.
    QVERIFY(f.fakes.messages.messages.empty());
    QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::white));
}

void MainWindowTest::startUpCreatesSampleFoldersOnce()
{
    Fixture f;
    f.window->Form_Load();
    QVERIFY(QFileInfo(f.Sample(1)).isDir());
    QVERIFY(QFileInfo(f.Sample(2)).isDir());

    // Present folders are left as they are, content included.
    QFile marker(f.Sample(1) + QStringLiteral("/keep.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("x");
    marker.close();
    // Sample 2 is removed so the second start-up has something to recreate.
    QVERIFY(QDir(f.Sample(2)).removeRecursively());

    // A second window over the same program folder simulates a later start.
    Form1 second(f.fakes.services(), f.program.path());
    second.Form_Load();
    QVERIFY(QFileInfo(f.Sample(2)).isDir());
    QVERIFY(QFileInfo::exists(f.Sample(1) + QStringLiteral("/keep.txt")));
    // Exactly two entries, so start-up adds nothing else to "Samples".
    QCOMPARE(QDir(f.program.path() + QStringLiteral("/Samples")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
             2);
    QVERIFY(f.fakes.messages.messages.empty());
}

void MainWindowTest::startUpLeavesAFileInTheWayAlone()
{
    Fixture f;
    QFile inTheWay(f.Sample(1));
    QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.write("not a folder");
    inTheWay.close();

    f.window->Form_Load();
    QVERIFY(QFileInfo(f.Sample(1)).isFile());
    // 12 bytes is the length of "not a folder", so the file was neither replaced nor rewritten.
    QCOMPARE(QFileInfo(f.Sample(1)).size(), qint64(12));
    // A file blocking one sample does not stop the other sample from being created.
    QVERIFY(QFileInfo(f.Sample(2)).isDir());
    QVERIFY(f.fakes.messages.messages.empty());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Hollowmere"));
}

void MainWindowTest::startUpWithoutSamplesBesideTheProgramUsesTheDataFolder()
{
    // Like a program folder that can't be written (the installed program's
    // test starts it as another user for that).
    Fixture f(false);
    f.window->Form_Load();
    // Without "Samples" beside the program, the samples are made under the redirected data folder;
    // that prefix check only applies outside Windows.
    const QString own = hm::UserSamplesFolder(); // $XDG_DATA_HOME/hollowmere/Samples here
#ifndef _WIN32
    QVERIFY(own.startsWith(dataHome_.path() + QLatin1Char('/')));
#endif
    QVERIFY(QFileInfo(own + QStringLiteral("/This one is empty 1")).isDir());
    QVERIFY(QFileInfo(own + QStringLiteral("/This one is empty 2")).isDir());
    // The program folder is left unwritten, with no "Samples" created there.
    QVERIFY(!QFileInfo::exists(f.program.path() + QStringLiteral("/Samples")));
    QVERIFY(f.fakes.messages.messages.empty());
    // The command adds that folder, and says so when the file browser can't show it.
    f.fakes.browser.failWith = QStringLiteral("xdg-open was not found");
    f.window->button(10)->click();
    const QString entry = QDir::toNativeSeparators(own + QStringLiteral("/"));
    // The entry is the user's samples folder with a separator, in the core's path form.
    QCOMPARE(Texts(f.window->roots()), std::vector<std::string>{hm::CorePath(entry)});
    QCOMPARE(f.fakes.messages.Texts().last(),
             QStringLiteral("The file browser could not open '%1': xdg-open was not found").arg(entry));
}

void MainWindowTest::homePageOpensOnlyForSeven_data()
{
    QTest::addColumn<double>("draw");
    QTest::addColumn<bool>("opens");
    // The row names give the number each draw becomes: 0.06 and 0.0699 both become 7, 0.07 becomes
    // 8, and the range runs from 1 to 100.
    QTest::newRow("0.06 gives 7") << 0.06 << true;
    QTest::newRow("0.0699 gives 7") << 0.0699 << true;
    QTest::newRow("0.07 gives 8") << 0.07 << false;
    QTest::newRow("0.0599 gives 6") << 0.0599 << false;
    QTest::newRow("0 gives 1") << 0.0 << false;
    QTest::newRow("0.9999 gives 100") << 0.9999 << false;
}

void MainWindowTest::homePageOpensOnlyForSeven()
{
    QFETCH(double, draw);
    QFETCH(bool, opens);
    Fixture f;
    f.fakes.random.values = {draw};
    f.window->Form_Load();
    // Start-up seeds the generator once and draws once, whatever the draw gives.
    QCOMPARE(f.fakes.random.seeds, 1);
    QCOMPARE(f.fakes.random.draws, 1);
    if (opens) {
        QCOMPARE(f.fakes.browser.opened.size(), 1);
        // Only the number 7 opens the home page, which is a local file and never a web address.
        QCOMPARE(f.fakes.browser.opened.first(), hm::HomePageAddress(f.program.path()));
        QCOMPARE(f.fakes.browser.opened.first().scheme(), QStringLiteral("file"));
    } else {
        QVERIFY(f.fakes.browser.opened.isEmpty());
    }
}

namespace {

// Writes a page at the given path from folder; returns its clean absolute path.
QString PutPage(const QString& folder, const char* relative)
{
    // The path is cleaned, so relative steps in the page's location resolve to a plain absolute
    // path.
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + QString::fromUtf8(relative));
    // An empty result means the folder or page could not be made, and callers check for that.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QString();
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly) || page.write("<html></html>") < 0)
        return QString();
    return path;
}

} // namespace

void MainWindowTest::homePageIsTheProgramsOwnPage()
{
    // The program folder sits two levels down, as an installed one does.
    {
        QTemporaryDir prefix;
        // An installed program folder sits two levels below its prefix; the page is expected
        // somewhere under that prefix.
        const QString program = prefix.path() + QStringLiteral("/lib/hollowmere");
        QVERIFY(QDir().mkpath(program));
        const QString installed = PutPage(program, hm::kHomePage);
        QVERIFY(!installed.isEmpty());
        QVERIFY(installed.startsWith(prefix.path() + QLatin1Char('/')));
        QCOMPARE(hm::HomePageAddress(program), QUrl::fromLocalFile(installed));
        // Installed wins over a build tree's page.
        QVERIFY(!PutPage(program, hm::kBuildTreeHomePage).isEmpty());
        QCOMPARE(hm::HomePageAddress(program), QUrl::fromLocalFile(installed));
    }
    // Run from a build tree: only its own page exists.
    {
        QTemporaryDir build;
        const QString program = build.path() + QStringLiteral("/lib/bin");
        QVERIFY(QDir().mkpath(program));
        // Only the build tree's page exists here, and it becomes the address.
        const QString page = PutPage(program, hm::kBuildTreeHomePage);
        QVERIFY(!page.isEmpty());
        QCOMPARE(hm::HomePageAddress(program), QUrl::fromLocalFile(page));
        QVERIFY(hm::HomePageAddress(program).isLocalFile());
    }
    // Neither: the installed address, where the page belongs.
    {
        QTemporaryDir prefix;
        const QString program = prefix.path() + QStringLiteral("/lib/hollowmere");
        QVERIFY(QDir().mkpath(program));
        // With no page on disk, the address still names the installed location, ending in
        // index.html.
        const QUrl address = hm::HomePageAddress(program);
        QCOMPARE(address, QUrl::fromLocalFile(QDir::cleanPath(program + QLatin1Char('/') +
                                                              QString::fromUtf8(hm::kHomePage))));
        QVERIFY(address.toLocalFile().endsWith(QStringLiteral("/index.html")));
    }
}

void MainWindowTest::addOneFolderForms()
{
    Fixture f;
    // The picker's answers and the entries they become, in the system's style:
    // one separator at the end, a root's not doubled, a network path as it is.
#ifdef _WIN32
    f.fakes.folderPicker.answers = {"C:\\x\\y", "C:\\", "C:\\x\\y", "D:\\a b\\c", "\\\\server\\share"};
    // Both lists are per platform: a trailing separator is added once, a drive root already ends
    // in one, and a network share gets one like any other path.
    const std::vector<std::string> entries{"C:\\x\\y\\", "C:\\", "C:\\x\\y\\", "D:\\a b\\c\\",
                                           "\\\\server\\share\\"};
#else
    f.fakes.folderPicker.answers = {"/x/y", "/", "/x/y", "/a b/c"};
    const std::vector<std::string> entries{"/x/y/", "/", "/x/y/", "/a b/c/"};
#endif
    // Each click consumes the picker's next answer; a repeated answer is added again, not merged.
    for (std::size_t i = 0; i < entries.size(); ++i)
        f.window->button(6)->click();
    QCOMPARE(Texts(f.window->roots()), entries);
    QCOMPARE(f.fakes.folderPicker.prompts.first(), QStringLiteral("Select Folder"));
    // The picker is shown with the window as its owner.
    QCOMPARE(f.fakes.folderPicker.owners.first(), f.window.get());
    // The Qt view model reports the same number of rows as the list model holds.
    QCOMPARE(f.window->rootsModel().rowCount(), static_cast<int>(entries.size()));
    QVERIFY(f.fakes.messages.messages.empty());
    // The result list is not touched.
    QCOMPARE(f.window->results().Count(), std::size_t(0));
}

void MainWindowTest::addOneFolderCancelChangesNothing()
{
    Fixture f;
    f.window->roots().Add("/kept/");
    // An empty answer is how the fake picker reports a cancel.
    f.fakes.folderPicker.answers = {std::string()};
    f.window->button(6)->click();
    QCOMPARE(Texts(f.window->roots()), (std::vector<std::string>{"/kept/"}));
    QCOMPARE(f.fakes.folderPicker.prompts.size(), 1);
    QVERIFY(f.fakes.messages.messages.empty());
}

void MainWindowTest::deleteKeyRemovesTheSelectedEntry_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("plain") << int(Qt::NoModifier);
    QTest::newRow("shift") << int(Qt::ShiftModifier);
    QTest::newRow("ctrl") << int(Qt::ControlModifier);
    QTest::newRow("alt") << int(Qt::AltModifier);
    QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier);
}

void MainWindowTest::deleteKeyRemovesTheSelectedEntry()
{
    QFETCH(int, modifiers);
    Fixture f;
    for (const char* t : {"/a/", "/b/", "/c/"})
        f.window->roots().Add(t);
    QTableView* list = f.window->listView1();
    // Row 1 in the Qt model is the second entry, "/b/", which is the one the delete must remove.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);

    // Another key passes through and removes nothing.
    QTest::keyClick(list, Qt::Key_Backspace, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.window->roots().Count(), std::size_t(3));

    // Delete removes the selected entry whatever modifiers are held.
    QTest::keyClick(list, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Texts(f.window->roots()), (std::vector<std::string>{"/a/", "/c/"}));
    QVERIFY(f.fakes.messages.messages.empty());
}

void MainWindowTest::deleteKeyWithoutSelectionDoesNothing()
{
    Fixture f;
    QTableView* list = f.window->listView1();
    // Delete on an empty list must not fail or show anything.
    QTest::keyClick(list, Qt::Key_Delete); // empty list
    f.window->roots().Add("/a/");
    f.window->roots().Add("/b/");
    // With entries present but nothing selected, Delete removes nothing.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Texts(f.window->roots()), (std::vector<std::string>{"/a/", "/b/"}));
    QVERIFY(f.fakes.messages.messages.empty());
    // The key on the result list is no command.
    f.window->results().Add("/r", true);
    f.window->listView2()->selectionModel()->select(f.window->listView2()->model()->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect);
    // The same key on the result list is not handled as a command, so its one entry stays.
    QTest::keyClick(f.window->listView2(), Qt::Key_Delete);
    QCOMPARE(f.window->results().Count(), std::size_t(1));
}

void MainWindowTest::clearListsTouchOnlyTheirOwnList()
{
    Fixture f;
    f.window->roots().Add("/a/");
    // Duplicate roots and a result show that Clear List removes all roots but leaves the results
    // alone.
    f.window->roots().Add("/a/");
    f.window->results().Add("/a/x", true);
    f.window->button(7)->click();
    QCOMPARE(f.window->roots().Count(), std::size_t(0));
    QCOMPARE(f.window->results().Count(), std::size_t(1));

    f.window->roots().Add("/b/");
    // Button 9 is the result list's Clear List and leaves the roots alone.
    f.window->button(9)->click();
    QCOMPARE(f.window->results().Count(), std::size_t(0));
    QCOMPARE(Texts(f.window->roots()), (std::vector<std::string>{"/b/"}));
    // On empty lists both do nothing and say nothing.
    f.window->button(9)->click();
    f.window->button(7)->click();
    f.window->button(7)->click();
    QCOMPARE(f.window->roots().Count(), std::size_t(0));
    QVERIFY(f.fakes.messages.messages.empty());
}

void MainWindowTest::checkAndUncheckAll()
{
    Fixture f;
    hm::ListModel& results = f.window->results();
    results.Add("/d", true);
    // Mixed ticks, including a duplicate path, must all end up checked.
    results.Add("/d", false);
    results.Add("/e", false);
    QSignalSpy changed(&f.window->resultsModel(), &QAbstractItemModel::dataChanged);

    f.window->button(2)->click();
    for (std::size_t i = 1; i <= 3; ++i)
        QVERIFY(results.Checked(i));
    // Checking all rows emits one dataChanged signal, not one per row.
    QCOMPARE(changed.count(), 1);

    f.window->button(3)->click();
    for (std::size_t i = 1; i <= 3; ++i)
        QVERIFY(!results.Checked(i));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(f.window->roots().Count(), std::size_t(0));

    // Empty list: nothing happens, nothing is shown.
    results.Clear();
    f.window->button(2)->click();
    f.window->button(3)->click();
    // On an empty list neither button emits a signal, so the count stays at 2.
    QCOMPARE(changed.count(), 2);
    QVERIFY(f.fakes.messages.messages.empty());
}

void MainWindowTest::countsBeyondSixteenBits()
{
    Fixture f;
    // 40000 items go past the signed 16-bit range, whose last value is 32767.
    std::vector<hm::ListModel::Item> many(40000, hm::ListModel::Item{"/x", false});
    f.window->results().Append(std::move(many));
    f.window->button(2)->click();
    QVERIFY(f.fakes.messages.messages.empty()); // no overflow report
    // Index 32768 is the first one past that range, so checking it shows that counting does not
    // wrap.
    QVERIFY(f.window->results().Checked(32768));
    QVERIFY(f.window->results().Checked(40000));
    f.window->button(3)->click();
    QVERIFY(!f.window->results().Checked(40000));
}

void MainWindowTest::pointerFeedbackNeverReplacesTheHourglass()
{
    Fixture f;
    Form1& w = *f.window;
    w.Form_Load();
    using hm::PointerState;

    // The arrow is set first, so the changes that follow come only from moving the mouse.
    hm::SetPointer(&w, PointerState::Arrow);
    MoveOver(w.button(4));
    // Over buttons the pointer becomes the custom one, and over the list areas it goes back to the
    // arrow.
    QCOMPARE(hm::Pointer(&w), PointerState::Custom);
    MoveOver(w.listView1()->viewport());
    QCOMPARE(hm::Pointer(&w), PointerState::Arrow);
    MoveOver(w.button(12));
    QCOMPARE(hm::Pointer(&w), PointerState::Custom);
    MoveOver(w.listView2()->viewport());
    QCOMPARE(hm::Pointer(&w), PointerState::Arrow);

    // While the hourglass is shown, moving over any area, the window itself included, must leave
    // it in place.
    hm::SetPointer(&w, PointerState::Hourglass);
    for (QWidget* area : {static_cast<QWidget*>(w.button(1)), w.listView1()->viewport(), w.listView2()->viewport(),
                          static_cast<QWidget*>(&w)}) {
        MoveOver(area);
        QCOMPARE(hm::Pointer(&w), PointerState::Hourglass);
    }
}

void MainWindowTest::otherButtonsReachTheirCommands()
{
    Fixture f;
    Form1& w = *f.window;
    w.Form_Load();

    // Load Sample/Example Folders: the sample folder becomes a root; "No" keeps the browser shut.
    f.fakes.messages.answers = {hm::MessageService::Answer::No};
    w.button(10)->click();
    // The entry is the program's own "Samples" folder in native separators with one separator at
    // the end.
    QCOMPARE(Texts(w.roots()), std::vector<std::string>{QDir::toNativeSeparators(f.program.path() + QStringLiteral("/Samples/")).toStdString()});
    QVERIFY(f.fakes.browser.opened.isEmpty());

    // Load List Of Folders From File: help text, then the open dialog (cancelled).
    w.button(1)->click();
    QCOMPARE(f.fakes.fileDialogs.openCalls.size(), std::size_t(1));
    // The open dialog is cancelled, so the root list still has one entry.
    QCOMPARE(w.roots().Count(), std::size_t(1));

    // Save As Text File and Copy To Clipboard read the result list.
    w.results().Add("/r/a", true);
    w.button(11)->click();
    QCOMPARE(f.fakes.fileDialogs.saveCalls.size(), std::size_t(1));
    w.button(12)->click();
    // The clipboard is set once, and its text includes the result path.
    QCOMPARE(f.fakes.clipboard.setCount, 1);
    QVERIFY(f.fakes.clipboard.text.contains(QStringLiteral("/r/a")));

    // Send Checked To Recycle Bin hands the ticked empty folder to the trash.
    QTemporaryDir data;
    // A real empty folder is needed, since the command works on folders that exist on disk.
    const QString empty = data.path() + QStringLiteral("/empty");
    QVERIFY(QDir().mkdir(empty));
    w.results().Clear();
    w.results().Add(empty.toStdString(), true);
    w.button(5)->click();
    // The ticked folder goes to the fake trash, leaves the result list, and a "Done." message
    // follows.
    QCOMPARE(f.fakes.trash.requested, std::vector<std::string>{empty.toStdString()});
    QCOMPARE(w.results().Count(), std::size_t(0));
    QVERIFY(f.fakes.messages.Texts().contains(QStringLiteral("Done.")));

    // Settings opens its dialog modally.
    bool dialogSeen = false;
    // The Settings click blocks inside the modal dialog's own event loop, so a repeating timer
    // closes the dialog from within that loop.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // dialogSeen is only true when the modal widget is an hm::Form2.
            dialogSeen = modal->inherits("hm::Form2");
            modal->close();
        }
    });
    closer.start(10);
    w.button(8)->click();
    QVERIFY(dialogSeen);
}

void MainWindowTest::enterOnAFocusedButtonClicksIt()
{
    Fixture f;
    f.window->Form_Load();
    f.window->show();
    f.window->results().Add("/a", false);
    f.window->results().Add("/b", false);
    f.window->activateWindow();
    f.window->button(2)->setFocus();
    // Return on the focused Check All button clicks it; QTRY_VERIFY keeps processing events until
    // the ticks appear or it times out.
    QTest::keyClick(f.window->button(2), Qt::Key_Return); // Check All
    QTRY_VERIFY(f.window->results().Checked(1) && f.window->results().Checked(2));
    f.window->button(3)->setFocus();
    // Keypad Enter is sent with KeypadModifier, as a real keypad sends it, and must work like
    // Return.
    QTest::keyClick(f.window->button(3), Qt::Key_Enter, Qt::KeypadModifier); // Uncheck All
    QTRY_VERIFY(!f.window->results().Checked(1) && !f.window->results().Checked(2));
}

void MainWindowTest::longPathsAreElidedInTheMiddle()
{
    Fixture f;
    f.window->Form_Load();
    f.window->show();
    // The path is 269 characters: 9, then 12 times 20, then 20. That is wider than either column,
    // which the loop below checks.
    std::string path = "/home/ann";
    for (int i = 0; i < 12; ++i)
        path += "/A folder quite deep";
    path += "/This one is empty 1";
    f.window->results().Add(path, true);
    for (QTableView* list : {f.window->listView1(), f.window->listView2()}) {
        QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        QVERIFY(list->fontMetrics().horizontalAdvance(QString::fromStdString(path)) > list->columnWidth(0));
    }
    // As the result list draws it in its column: the start and the folder's
    // own name stay in view; the tooltip keeps the whole path.
    QTableView* list = f.window->listView2();
    // The 30-pixel cut from the column width leaves room for the cell's check box and margins, to
    // match what the view draws.
    const QString shown = list->fontMetrics().elidedText(QString::fromStdString(path), list->textElideMode(),
                                                          list->columnWidth(0) - 30);
    QVERIFY2(shown.startsWith(QStringLiteral("/home/ann/")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("/This one is empty 1")), qPrintable(shown));
    // U+2026 is the ellipsis that stands in for the middle of the path.
    QVERIFY(shown.contains(QChar(0x2026)));
    // The tooltip carries the whole path, so nothing is lost to the elision.
    QCOMPARE(list->model()->index(0, 0).data(Qt::ToolTipRole).toString(), QString::fromStdString(path));
}

void MainWindowTest::messageBoxesAreWideEnoughForTheirTitle()
{
    hm::QtMessageService service;
    int width = 0;
    // Inform blocks in the box's event loop, so a zero timer runs once that loop has started and
    // can measure and close the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    service.Inform(nullptr, QStringLiteral("Hollowmere"), QStringLiteral("Done."));
    // The title width is measured with a bold version of the title bar's font.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    // The title, and room for the title bar's buttons beside it.
    QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(QStringLiteral("Hollowmere")) + 120,
             qPrintable(QString::number(width)));
}

void MainWindowTest::harmfulQuestionAnswersNoToEnterAndEscape()
{
    hm::QtMessageService service;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool warning = false;
        // The timer sends Return on the first pass and Escape on the second. It also records
        // whether the box shows the warning icon.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            warning = box && box->icon() == QMessageBox::Warning;
            QTest::keyClick(box, key);
        });
        // Both keys must answer No, so a harmful action is never confirmed by accident.
        QVERIFY(!service.AskBeforeHarm(nullptr, QStringLiteral("Hollowmere"), QStringLiteral("Delete for good?")));
        QVERIFY(warning);
    }
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
