// Renders the main window after a scan of the sample folder, and the splash
// window, to PNG files for the README. Runs offscreen; nothing is shown and no
// box waits for an answer.
//
//   QT_QPA_PLATFORM=offscreen render_screenshots <output folder>

#include "fakes/fake_services.h"
#include "mainwindow/main_window.h"
#include "platform/qt_list_model.h"
#include "presentation/splash.h"
#include "presentation/window_helpers.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QTextStream>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_screenshots <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    hm::fakes::FakeServices fakes;
    fakes.random.values = {0.5}; // never the home page
    hm::Form1 window(fakes.services());
    window.Form_Load();
    window.show();

    // What "Load Sample/Example Folders" appends, then a scan of it.
    window.roots().Add((hm::ProgramFolder() + QStringLiteral("/Samples/")).toStdString());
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
    return failures == 0 ? 0 : 1;
}
