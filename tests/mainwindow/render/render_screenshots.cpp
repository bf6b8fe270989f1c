// Renders the main window after a scan of the sample folder, and the splash
// window, to PNG files for the README. Runs offscreen; nothing is shown and no
// box waits for an answer.
//
//   QT_QPA_PLATFORM=offscreen render_screenshots <output folder>
//   QT_QPA_PLATFORM=offscreen render_screenshots <output folder> --dark-desktop
//   render_screenshots <output folder> --hold FILE   (keeps the main window on
//       screen after the scan: hold_on_screen.h)
//
// With --dark-desktop the desktop hands the program a dark palette, as a dark
// theme does, and the scan runs over a tree of long folder names: the picture
// (dark-desktop.png) shows the splash and the main window side by side.

#include "fakes/dark_palette.h"
#include "fakes/fake_services.h"
#include "hold_on_screen.h"
#include "mainwindow/main_window.h"
#include "presentation/qt_list_model.h"
#include "presentation/splash.h"
#include "presentation/light_palette.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTextStream>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>

namespace {

// Folders with the long names of a real home folder, three of them empty.
bool MakeLongNamedTree(const QString& top)
{
    const QString deep = top + QStringLiteral("/ann/Pictures/Holiday 2025 in the mountains/"
                                              "Raw exports from the camera, not yet sorted");
    bool made = QDir().mkpath(deep + QStringLiteral("/Kept for later"));
    for (int i = 1; i <= 3; ++i)
        made = QDir().mkpath(deep + QStringLiteral("/This one is empty %1").arg(i)) && made;
    QFile kept(deep + QStringLiteral("/Kept for later/notes.txt"));
    made = kept.open(QIODevice::WriteOnly) && kept.write("keep") == 4 && made;
    return made;
}

// The dark-desktop picture: splash and main window, side by side.
int RenderDarkDesktop(const QString& out)
{
    QApplication::setPalette(hm::fakes::DarkDesktopPalette());
    hm::KeepPaletteLight(); // as the program does at start-up

    const QString top = QDir::tempPath() + QStringLiteral("/hollowmere-pictures");
    QDir(top).removeRecursively();
    if (!MakeLongNamedTree(top)) {
        std::fprintf(stderr, "could not make the tree under %s\n", qPrintable(top));
        return 1;
    }
    hm::fakes::FakeServices fakes;
    fakes.random.values = {0.5};
    hm::Form1 window(fakes.services());
    window.Form_Load();
    window.show();
    window.roots().Add((top + QStringLiteral("/ann/")).toStdString());
    window.button(4)->click();
    const bool done = fakes.messages.CountText(QStringLiteral("Done.")) == 1;
    window.activateWindow();
    window.listView2()->setFocus();
    if (window.results().Count() > 0)
        window.listView2()->setCurrentIndex(window.resultsModel().index(0));
    QApplication::processEvents();

    QWidget* splash = hm::LastSplashWindow();
    const QPixmap main = window.grab();
    const QPixmap side = splash ? splash->grab() : QPixmap();
    QDir(top).removeRecursively();
    if (!done || !splash || window.results().Count() != 3) {
        std::fprintf(stderr, "the scan of the long names did not give its three folders, or no splash\n");
        return 1;
    }
    constexpr int kGap = 16;
    QPixmap both(side.width() + kGap + main.width(), std::max(side.height(), main.height()));
    both.fill(QColor(0x35, 0x35, 0x35)); // the dark desktop around them
    {
        QPainter painter(&both);
        painter.drawPixmap(0, 0, side);
        painter.drawPixmap(side.width() + kGap, 0, main);
    }
    const QString png = out + QStringLiteral("/dark-desktop.png");
    if (!both.save(png)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(png));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    const bool darkDesktop = argc == 3 && QByteArray(argv[2]) == "--dark-desktop";
    const bool hold = argc == 4 && QByteArray(argv[2]) == "--hold";
    if (argc != 2 && !darkDesktop && !hold) {
        std::fprintf(stderr, "usage: render_screenshots <output folder> [--dark-desktop | --hold FILE]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    if (darkDesktop)
        return RenderDarkDesktop(out);

    hm::fakes::FakeServices fakes;
    fakes.random.values = {0.5}; // never the home page
    hm::Form1 window(fakes.services());
    window.Form_Load();
    window.show();

    // What "Load Sample/Example Folders" appends, then a scan of it.
    window.button(10)->click();
    window.button(4)->click();
    if (fakes.messages.CountText(QStringLiteral("Done.")) != 1) {
        std::fprintf(stderr, "the scan did not end with \"Done.\"\n");
        return 1;
    }
    // A row selected and the focus in the result list, as after a click on
    // the row.
    window.activateWindow();
    window.listView2()->setFocus();
    if (window.results().Count() > 0)
        window.listView2()->setCurrentIndex(window.resultsModel().index(0));
    QApplication::processEvents();

    int failures = 0;
    const QString mainPng = out + QStringLiteral("/main-window.png");
    if (!window.grab().save(mainPng)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(mainPng));
        ++failures;
    }

    QWidget* splash = hm::LastSplashWindow();
    const QString splashPng = out + QStringLiteral("/splash.png");
    if (!splash) {
        std::fprintf(stderr, "no splash window was shown (is Splash/ beside the program?)\n");
        ++failures;
    } else if (!splash->grab().save(splashPng)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(splashPng));
        ++failures;
    }
    QTextStream(stdout) << "results " << window.results().Count() << "\n";
    if (failures == 0 && hold)
        return hm::render::HoldOnScreen(window, QString::fromLocal8Bit(argv[3]));
    return failures == 0 ? 0 : 1;
}
