/*
 * Sets a fixed tooltip on each button in kTips and on the two lists' headers, then gives the Start
 * and removal buttons tips that follow live state. The Start tip is rebuilt from the button's
 * caption when a scan starts or ends, or when the button is clicked. The removal tip rereads the
 * delete-mode setting when the settings button or the removal button is clicked.
 */
#include "mainwindow/control_tips.h"

#include "deletion/delete_folder.h"
#include "mainwindow/main_window.h"
#include "platform/settings_store.h"
#include "settings/options.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace hm {

namespace {

// Pairs a button number, as passed to Form1::button, with its fixed tip. Buttons 4 and 5 are not
// in the table because their tips change with state.
struct Tip {
    int button;
    const char* text;
};

constexpr Tip kTips[] = {
    {1, "Adds the folders named in plain-text files, one folder a line."},
    {2, "Ticks every folder in the list of empty folders."},
    {3, "Unticks every folder in the list of empty folders."},
    {6, "Asks for a folder and adds it to the folders to scan."},
    {7, "Empties the list of folders to scan."},
    {8, "Sets what counts as empty and how the ticked folders are removed."},
    {9, "Empties the list of empty folders found."},
    {10, "Adds the sample folder, which holds two empty folders to try things on."},
    {11, "Saves the ticked folders as a text file."},
    {12, "Copies the ticked folders to the clipboard as text."},
};

constexpr char kFoldersTip[] = "The folders searched for empty folders; Delete removes the selected one.";
constexpr char kResultsTip[] = "The empty folders found; the ticked ones are removed, saved or copied.";

bool RemovesDirectly(Form1& window)
{
    // Reads the settings store on each call, so a tip built afterwards follows a mode changed in
    // the meantime.
    return DeleteModeFromSetting(ReadIntegerSetting(*window.services().settings, keys::Combo1, defaults::Combo1)) ==
           DeleteMode::Directly;
}

} // namespace

QString StartButtonTip(bool scanning)
{
    return scanning ? QStringLiteral("Stops the scan and keeps what it has found so far.")
                    : QStringLiteral("Searches the folders to scan for empty folders below them.");
}

QString RemovalButtonTip(bool directly)
{
    if (directly)
        return QStringLiteral("Deletes the ticked folders for good, after asking; they don't go to the trash.");
#ifdef _WIN32
    return QStringLiteral("Moves the ticked folders to the Recycle Bin; nothing is removed for good.");
#else
    return QStringLiteral("Moves the ticked folders to the trash; nothing is removed for good.");
#endif
}

void SetControlTips(Form1& window)
{
    for (const Tip& tip : kTips)
        window.button(tip.button)->setToolTip(QString::fromLatin1(tip.text));
    window.listView1()->horizontalHeader()->setToolTip(QString::fromLatin1(kFoldersTip));
    window.listView2()->horizontalHeader()->setToolTip(QString::fromLatin1(kResultsTip));

    // The Start button turns into Stop while a scan runs, and back.
    QPushButton* start = window.button(4);
    // Scanning is judged by the caption equalling kStopCaption, so the tip flips exactly when the
    // caption does.
    const auto startTip = [start] { start->setToolTip(StartButtonTip(start->text() == QLatin1String(kStopCaption))); };
    // Called once now, before any signal, so the button has a tip from the start.
    startTip();
    QObject::connect(&window, &Form1::ScanStarted, start, startTip);
    QObject::connect(&window, &Form1::ScanEnded, start, startTip);
    QObject::connect(start, &QPushButton::clicked, start, startTip);
    // The delete mode is changed in the settings, which open from button 8.
    QPushButton* removal = window.button(5);
    const auto removalTip = [&window, removal] { removal->setToolTip(RemovalButtonTip(RemovesDirectly(window))); };
    removalTip();
    QObject::connect(window.button(8), &QPushButton::clicked, removal, removalTip);
    QObject::connect(removal, &QPushButton::clicked, removal, removalTip);
}

} // namespace hm
