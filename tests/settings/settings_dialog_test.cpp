/*
 * Qt Test suite for Form2, the settings dialog. Each case builds the dialog over a RecordingStore,
 * which logs every SaveSetting as an ordered key/value pair. The cases check what opening writes
 * and what the controls show for stored, junk or odd values. They also check that each edit writes
 * at once while OK or closing writes nothing, that PushButton8_Click opens the dialog modally, and
 * that the layout and Tab order are fixed.
 */
#include "settings/settings_dialog.h"

#include "fakes/fake_services.h"
#include "fakes/memory_settings_store.h"
#include "presentation/pointer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using hm::fakes::FakeServices;

namespace {

using Write = std::pair<std::string, std::string>;
using Writes = std::vector<Write>;

// Remembers every write in order, on top of a store in memory.
class RecordingStore final : public hm::SettingsStore {
public:
    // Reads go straight to the memory store and are not logged.
    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override
    {
        return memory.GetSetting(app, section, key, defaultValue);
    }
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override
    {
        // The pair is logged before the store is changed, keyed by key alone; app and section are
        // not kept in the log.
        writes.emplace_back(std::string(key), std::string(value));
        memory.SaveSetting(app, section, key, value);
    }
    std::uint64_t ChangeCount() const override { return memory.ChangeCount(); }

    std::optional<std::string> Stored(std::string_view key) const { return memory.Stored(key); }
    // Seeds the store under the program's own app and section by calling the memory store
    // directly, so the value is never counted as a dialog write.
    void Put(std::string_view key, std::string_view value) { memory.SaveSetting(hm::kAppName, hm::kSection, key, value); }

    hm::MemorySettingsStore memory;
    Writes writes;
};

// The five default names in CR LF form, spelled out so the tests compare against the text itself.
const std::string kDefaultList = "System Volume Information\r\nRECYCLER\r\nRecycled\r\nNtUninstall\r\n$RECYCLE.BIN";

} // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

private:
    // One empty temporary folder serves as the program folder for every case.
    QTemporaryDir programFolder_; // no hand cursor beside this "program"

    // Faked services whose settings go to a recording store.
    struct Opened {
        // services is copied from fakes, then its settings pointer is aimed at store; fakes and
        // store are declared before services, so both exist when it is initialised.
        Opened() : services(fakes.services()) { services.settings = &store; }

        FakeServices fakes;
        RecordingStore store;
        hm::Services services;
    };

private slots:
    void firstOpeningOnAFreshStoreWritesWhatTheReadersAssumed()
    {
        Opened o;
        hm::Form2 form(o.services, programFolder_.path());

        // On an empty store, opening writes Combo1, Check1, Check2 and Text1 in that order with
        // their defaults; Check3, which starts unticked, is never written.
        QCOMPARE(o.store.writes, (Writes{{"Combo1", "0"}, {"Check1", "1"}, {"Check2", "1"}, {"Text1", kDefaultList}}));
        QVERIFY(!o.store.Stored("Check3"));
        QCOMPARE(form.Combo1->currentIndex(), 0);
        QVERIFY(form.Check1->isChecked());
        QVERIFY(form.Check2->isChecked());
        QVERIFY(!form.Check3->isChecked());
        // The box shows the stored CR LF breaks as plain line breaks, so the same five names
        // appear separated by LF.
        QCOMPARE(form.Text1->toPlainText(),
                 QStringLiteral("System Volume Information\nRECYCLER\nRecycled\nNtUninstall\n$RECYCLE.BIN"));
        QVERIFY(!hm::CustomPointer(&form)); // no HAND-M.CUR beside this program
    }

    void everyOpeningShowsTheStoreAndWritesTheSameValuesBack()
    {
        Opened o;
        // Every key gets a non-default value before the dialog opens.
        o.store.Put("Combo1", "1");
        o.store.Put("Check1", "0");
        o.store.Put("Check2", "0");
        o.store.Put("Check3", "1");
        o.store.Put("Text1", "alpha\r\nbeta");
        hm::Form2 form(o.services, programFolder_.path());

        QCOMPARE(form.Combo1->currentIndex(), 1);
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("Delete directly"));
        QVERIFY(!form.Check1->isChecked());
        QVERIFY(!form.Check2->isChecked());
        QVERIFY(form.Check3->isChecked());
        QCOMPARE(form.Text1->toPlainText(), QStringLiteral("alpha\nbeta"));
        // Unticked boxes stay as they start and write nothing.
        QCOMPARE(o.store.writes, (Writes{{"Combo1", "1"}, {"Check3", "1"}, {"Text1", "alpha\r\nbeta"}}));
    }

    void textEqualToTheStartingTextIsNotWritten()
    {
        Opened o;
        // Seeded with the dialog's own starting text, so loading finds nothing new to write for
        // Text1.
        o.store.Put("Text1", hm::kInitialIgnoreText);
        hm::Form2 form(o.services, programFolder_.path());
        for (const Write& w : o.store.writes)
            QVERIFY(w.first != "Text1");
        // The box still shows the five names and the empty line after them.
        QCOMPARE(form.Text1->blockCount(), 6);
    }

    void valuesItCannotShowAreShownAsDefaults_data()
    {
        QTest::addColumn<QString>("value");
        // Each row puts the same value under all four switch keys; none of them can be shown, so
        // each control falls back to its default.
        QTest::newRow("out of range") << QStringLiteral("7");
        QTest::newRow("negative") << QStringLiteral("-1");
        QTest::newRow("not a number") << QStringLiteral("abc");
        QTest::newRow("empty") << QString();
        QTest::newRow("huge") << QStringLiteral("99999999999999999999999");
    }
    void valuesItCannotShowAreShownAsDefaults()
    {
        QFETCH(QString, value);
        Opened o;
        for (const char* key : {"Combo1", "Check1", "Check2", "Check3"})
            o.store.Put(key, value.toStdString());
        hm::Form2 form(o.services, programFolder_.path());
        QCOMPARE(form.Combo1->currentIndex(), 0);
        QVERIFY(form.Check1->isChecked());
        QVERIFY(form.Check2->isChecked());
        QVERIFY(!form.Check3->isChecked());
        // What is shown is what the load writes.
        QCOMPARE(o.store.Stored("Combo1"), std::optional<std::string>("0"));
        QCOMPARE(o.store.Stored("Check1"), std::optional<std::string>("1"));
        // Check3 keeps the junk value because a box left unticked writes nothing, while Combo1 and
        // Check1 are rewritten with the defaults they show.
        QCOMPARE(o.store.Stored("Check3"), std::optional<std::string>(value.toStdString()));
    }

    // Opening and closing the dialog must not change what the search reads:
    // a stored list whose lines end in lone LFs (one name to the search) or
    // lone CRs stays exactly as it was. A real edit writes CR LF.
    void loneLineEndsInTheStoreAreShownAsLinesAndKept()
    {
        // Mixes a lone CR, a lone LF, a CR LF and a trailing LF, which the box shows as five
        // blocks.
        const std::string stored = "one\rtwo\nthree\r\nfour\n";
        Opened o;
        o.store.Put("Text1", stored);
        {
            hm::Form2 form(o.services, programFolder_.path());
            QCOMPARE(form.Text1->blockCount(), 5);
            // Loading alone leaves the stored bytes untouched.
            QCOMPARE(o.store.Stored("Text1"), std::optional<std::string>(stored));
            form.show();
            form.Text1->setFocus();
            form.Text1->moveCursor(QTextCursor::End);
            QTest::keyClicks(form.Text1, QStringLiteral("x"));
            // Typing one character rewrites the whole text with every line break as CR LF.
            QCOMPARE(o.store.Stored("Text1"), std::optional<std::string>("one\r\ntwo\r\nthree\r\nfour\r\nx"));
            QTest::keyClick(form.Text1, Qt::Key_Backspace);
            // Removing the character brings the text back to what was loaded, and the store
            // returns to the original bytes, lone CR and LF included.
            QCOMPARE(o.store.Stored("Text1"), std::optional<std::string>(stored));
        }
        // Reopening over a list that uses only LF also leaves it as stored.
        o.store.Put("Text1", "lf\nonly");
        hm::Form2 again(o.services, programFolder_.path());
        QCOMPARE(o.store.Stored("Text1"), std::optional<std::string>("lf\nonly"));
    }

    void changesAreWrittenAtOnce()
    {
        Opened o;
        hm::Form2 form(o.services, programFolder_.path());
        form.show();
        // The writes made by opening are cleared, so only the two clicks and the key press are
        // compared.
        o.store.writes.clear();

        // Each click lands 5 pixels from the left edge at mid-height, on the tick box itself.
        QTest::mouseClick(form.Check3, Qt::LeftButton, {}, QPoint(5, form.Check3->height() / 2));
        QTest::mouseClick(form.Check1, Qt::LeftButton, {}, QPoint(5, form.Check1->height() / 2));
        form.Combo1->setFocus();
        // The Down arrow on the focused combo moves it from index 0 to 1, which writes Combo1 as 1
        // right away.
        QTest::keyClick(form.Combo1, Qt::Key_Down);
        QCOMPARE(o.store.writes, (Writes{{"Check3", "1"}, {"Check1", "0"}, {"Combo1", "1"}}));
    }

    void typingWritesTheWholeTextOnEveryKeystroke()
    {
        Opened o;
        o.store.Put("Text1", "a");
        hm::Form2 form(o.services, programFolder_.path());
        form.show();
        form.Text1->setFocus();
        form.Text1->moveCursor(QTextCursor::End);
        o.store.writes.clear();

        QTest::keyClicks(form.Text1, QStringLiteral("b"));
        QTest::keyClick(form.Text1, Qt::Key_Return);
        QTest::keyClicks(form.Text1, QStringLiteral("c d"));
        // Every keystroke writes the whole text; Return shows up as CR LF in the stored form.
        QCOMPARE(o.store.writes, (Writes{{"Text1", "ab"}, {"Text1", "ab\r\n"}, {"Text1", "ab\r\nc"},
                                         {"Text1", "ab\r\nc "}, {"Text1", "ab\r\nc d"}}));

        form.Text1->selectAll();
        QTest::keyClick(form.Text1, Qt::Key_Delete);
        // Deleting everything stores an empty string; the key is not removed.
        QCOMPARE(o.store.Stored("Text1"), std::optional<std::string>(""));
    }

    void okAndTheCloseBoxWriteNothing()
    {
        Opened o;
        {
            hm::Form2 form(o.services, programFolder_.path());
            form.show();
            o.store.writes.clear();
            // PushButton7 is the OK button: clicking it accepts and hides the dialog.
            QTest::mouseClick(form.PushButton7, Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(!form.isVisible());
        }
        {
            hm::Form2 form(o.services, programFolder_.path());
            form.show();
            o.store.writes.clear();
            QTest::keyClick(&form, Qt::Key_Escape); // not a way out
            QVERIFY(form.isVisible());
            // close() is the way out used here instead; it hides the dialog.
            form.close();
            QVERIFY(!form.isVisible());
        }
        // Neither way out wrote a setting or showed a message.
        QVERIFY(o.store.writes.empty());
        QVERIFY(o.fakes.messages.messages.empty());
    }

    void settingsButtonShowsTheDialogModallyUntilItCloses()
    {
        Opened o;
        bool sawModalDialog = false;
        // A zero-delay timer fires inside the modal loop, because the test expects
        // PushButton8_Click not to return while the dialog is open. It records whether the active
        // modal widget is a parentless modal Form2, then presses OK to end the loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<hm::Form2*>(QApplication::activeModalWidget());
            sawModalDialog = dialog != nullptr && dialog->isModal() && dialog->parentWidget() == nullptr;
            if (dialog)
                dialog->PushButton7->click();
        });
        QWidget main;
        // main is handed in, but the check above expects the dialog to end up with no parent
        // widget.
        hm::PushButton8_Click(o.services, &main);
        QVERIFY(sawModalDialog);
        // Opening through the button still ran the load, so the default Combo1 value is stored.
        QVERIFY(o.store.Stored("Combo1"));
        QVERIFY(o.fakes.messages.messages.empty());
        // After OK, no modal widget is left active, or at most one top-level widget remains.
        QVERIFY(QApplication::topLevelWidgets().size() <= 1 || !QApplication::activeModalWidget());
    }

    void windowAndControlsSitWhereTheyBelong()
    {
        Opened o;
        hm::Form2 form(o.services, programFolder_.path());
        QCOMPARE(form.windowTitle(), QStringLiteral("Settings"));
        // A fixed client size of 536 by 339, with minimum equal to maximum, so the window cannot
        // be resized.
        QCOMPARE(form.size(), QSize(536, 339));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(form.font().family(), QStringLiteral("Arial"));
        QCOMPARE(form.font().pointSizeF(), 9.0);
        QVERIFY(form.font().bold());
        QCOMPARE(form.PushButton7->font().pointSizeF(), 11.25);
        QVERIFY(form.PushButton7->font().bold());

        struct Expected {
            QWidget* widget;
            QWidget* container;
            QRect geometry;
        };
        // Geometries are relative to each widget's container: Label1 at 16,24 lies inside Frame1,
        // which itself sits at 8,8 in the form.
        const Expected expected[] = {
            {form.Frame1, &form, QRect(8, 8, 520, 129)},
            {form.Label1, form.Frame1, QRect(16, 24, 73, 15)},
            {form.Combo1, form.Frame1, QRect(96, 20, 406, 23)},
            {form.Check1, form.Frame1, QRect(16, 48, 313, 17)},
            {form.Check2, form.Frame1, QRect(16, 72, 313, 17)},
            {form.Check3, form.Frame1, QRect(16, 96, 313, 17)},
            {form.Frame2, &form, QRect(8, 144, 520, 153)},
            {form.Text1, form.Frame2, QRect(16, 24, 486, 113)},
            {form.PushButton7, &form, QRect(8, 304, 520, 27)},
        };
        for (const Expected& e : expected) {
            QCOMPARE(e.widget->parentWidget(), e.container);
            QCOMPARE(e.widget->geometry(), e.geometry);
        }

        QCOMPARE(form.Frame1->title(), QStringLiteral("General Options"));
        QCOMPARE(form.Frame2->title(), QStringLiteral("Ignore these directory names when searching"));
        QCOMPARE(form.Label1->text(), QStringLiteral("Delete Mode:"));
        QCOMPARE(form.Check1->text(), QStringLiteral("Directories with files that are 0 KB count as empty"));
        QCOMPARE(form.Check2->text(), QStringLiteral("Skip system directories (recommended)"));
        QCOMPARE(form.Check3->text(), QStringLiteral("Ignore hidden folders"));
        QCOMPARE(form.PushButton7->text(), QStringLiteral("OK"));

        QVERIFY(!form.Combo1->isEditable());
        QCOMPARE(form.Combo1->count(), 2);
        QCOMPARE(form.Combo1->itemText(0), QStringLiteral("Delete to recycle bin"));
        QCOMPARE(form.Combo1->itemText(1), QStringLiteral("Delete directly"));
        QCOMPARE(form.Text1->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(form.Text1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(form.Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        // The expected Tab order over the six focusable controls; Label1 and the two group boxes
        // are not in it.
        const QList<QWidget*> order{form.Combo1, form.Check1, form.Check2, form.Check3, form.Text1, form.PushButton7};
        // Tab goes from each control to the next one that takes focus by Tab.
        const auto nextByTab = [](QWidget* w) {
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            return w;
        };
        // Checks each neighbouring pair, which makes five steps from Combo1 to PushButton7.
        for (qsizetype i = 0; i + 1 < order.size(); ++i)
            QCOMPARE(nextByTab(order[i]), order[i + 1]);
    }

};

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
