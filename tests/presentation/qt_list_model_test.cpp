/*
 * Tests QtListModel, the Qt item-model adapter built over an existing ListModel: changes made
 * through the list are checked to reach the view as the matching Qt signals, and edits from the
 * view are checked to reach the list. The second constructor argument decides whether rows carry
 * check boxes. Where a QAbstractItemModelTester is attached, it checks the model's consistency on
 * each signal and reports through QtTest. Checked, Text and Remove count items from 1 while Qt
 * indexes count rows from 0, as the results below show.
 */
#include "presentation/qt_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using hm::ListModel;
using hm::QtListModel;

class QtListModelTest : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowTheListInBatches();
    void checkStateRoundTrips();
    void plainListHasNoCheckBoxes();
    void checkAllIsOneChangeOverTheWholeRange();
    void removalsAndClearReachTheView();
    void headerTextIsSettableAtOnce();
    void outOfRangeIndexesAreHarmless();
    void textIsShownCharacterForCharacter();
};

void QtListModelTest::rowsFollowTheListInBatches()
{
    ListModel list;
    QtListModel model(list, true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    list.Add("/a");
    std::vector<ListModel::Item> batch;
    for (int i = 0; i < 1000; ++i)
        batch.push_back({"/b" + std::to_string(i), true});
    list.Append(std::move(batch));

    QCOMPARE(model.rowCount(), 1001);
    // One Add and one Append of 1000 items give exactly two rowsInserted signals; the second
    // covers rows 1 to 1000, so the batch arrives as a single insertion.
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 1);
    QCOMPARE(inserted.at(1).at(2).toInt(), 1000);
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("/a"));
    QCOMPARE(model.data(model.index(1000), Qt::DisplayRole).toString(), QStringLiteral("/b999"));
    // The list is flat: no row has children.
    QCOMPARE(model.rowCount(model.index(0)), 0);
}

void QtListModelTest::checkStateRoundTrips()
{
    ListModel list;
    QtListModel model(list, true);
    list.Add("/a", true);
    list.Add("/b", false);
    QCOMPARE(model.data(model.index(0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(model.index(1), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsUserCheckable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // What a click on the box does.
    QVERIFY(model.setData(model.index(1), Qt::Checked, Qt::CheckStateRole));
    // Qt row 1 is list item 2, since the list counts from 1.
    QVERIFY(list.Checked(2));
    QVERIFY(model.setData(model.index(0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!list.Checked(1));
    // Each accepted check change emits one dataChanged.
    QCOMPARE(changed.count(), 2);
    // Only the check box can be changed from the view.
    QVERIFY(!model.setData(model.index(0), QStringLiteral("/x"), Qt::EditRole));
    // The refused edit leaves the text as it was.
    QCOMPARE(list.Text(1), std::string("/a"));
}

void QtListModelTest::plainListHasNoCheckBoxes()
{
    ListModel list;
    QtListModel model(list, false);
    list.Add("/a", true);
    // Without check boxes, the check role has no data, the item is not checkable, and setData on
    // that role is refused, leaving the stored check as it was.
    QVERIFY(!model.data(model.index(0), Qt::CheckStateRole).isValid());
    QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsUserCheckable));
    QVERIFY(!model.setData(model.index(0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(list.Checked(1));
}

void QtListModelTest::checkAllIsOneChangeOverTheWholeRange()
{
    ListModel list;
    QtListModel model(list, true);
    // 5000 equal items, so the test counts signals rather than telling rows apart.
    std::vector<ListModel::Item> items(5000, ListModel::Item{"/same", false});
    list.Append(std::move(items));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    list.SetAllChecked(true);
    // Checking all items is reported as a single dataChanged from row 0 to row 4999, not one per
    // row.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 4999);
    QCOMPARE(model.data(model.index(4321), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void QtListModelTest::removalsAndClearReachTheView()
{
    ListModel list;
    QtListModel model(list, false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char* t : {"/a", "/b", "/c", "/d"})
        list.Add(t);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Remove counts from 1, so this drops "/b", the row at Qt index 1, leaving /a, /c and /d.
    list.Remove(2);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QCOMPARE(model.data(model.index(1)).toString(), QStringLiteral("/c"));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // RemoveIndexes counts from 0: it drops /a and /d, leaving /c, and the removal is reported as
    // one model reset.
    list.RemoveIndexes({0, 2});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("/c"));
    // Clear is reported as a model reset too.
    list.Clear();
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model.rowCount(), 0);
}

void QtListModelTest::headerTextIsSettableAtOnce()
{
    ListModel list;
    QtListModel model(list, false);
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    // SetHeaderText emits headerDataChanged once, and the text is read back through headerData for
    // section 0.
    model.SetHeaderText(QStringLiteral("Folders To Scan For Empty Folders"));
    QCOMPARE(header.count(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Folders To Scan For Empty Folders"));
    // The view-side setHeaderData on section 0 is accepted and is seen through HeaderText as well.
    QVERIFY(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Searching /x/")));
    QCOMPARE(model.HeaderText(), QStringLiteral("Searching /x/"));
    QCOMPARE(header.count(), 2);
    // The same text again is no change.
    model.SetHeaderText(QStringLiteral("Searching /x/"));
    QCOMPARE(header.count(), 2);
    // Only section 0 exists, so section 1 is refused.
    QVERIFY(!model.setHeaderData(1, Qt::Horizontal, QStringLiteral("x")));
}

void QtListModelTest::outOfRangeIndexesAreHarmless()
{
    ListModel list;
    QtListModel model(list, true);
    list.Add("/a");
    // An index taken before Clear goes stale: data on it gives an invalid value and setData gives
    // false, as does data on the invalid root index.
    const QModelIndex stale = model.index(0);
    list.Clear();
    QVERIFY(!model.data(stale).isValid());
    QVERIFY(!model.setData(stale, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!model.data(QModelIndex()).isValid());
}

void QtListModelTest::textIsShownCharacterForCharacter()
{
    // A name may begin with a byte-order mark; the list shows it, it doesn't
    // swallow it.
    ListModel list;
    QtListModel model(list, false);
    list.Add("/a/\xEF\xBB\xBFmark");
    list.Add("\xEF\xBB\xBF/b");
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("/a/\uFEFFmark"));
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("\uFEFF/b"));

    // Bytes that aren't text show as marks, one per byte; the entry keeps them.
    list.Add("/d/\xff\xC3\xA9\xE2\x82/x\x80");
    // Each byte that can't be read as UTF-8 is shown as a backslash-x escape in upper-case hex,
    // while the readable parts show as decoded text; the tooltip shows the same string.
    QCOMPARE(model.data(model.index(2), Qt::DisplayRole).toString(), QStringLiteral("/d/\\xFF\u00E9\\xE2\\x82/x\\x80"));
    QCOMPARE(model.data(model.index(2), Qt::ToolTipRole).toString(), QStringLiteral("/d/\\xFF\u00E9\\xE2\\x82/x\\x80"));
    // The stored entry keeps the original bytes; only the display escapes them.
    QCOMPARE(list.Text(3), std::string("/d/\xff\xC3\xA9\xE2\x82/x\x80"));
}

QTEST_MAIN(QtListModelTest)
#include "qt_list_model_test.moc"
