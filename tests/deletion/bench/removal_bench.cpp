// Times "Send Checked To Recycle Bin" as the window runs it: a scan of the
// tree fills the result list, then every result goes, to the trash or for
// good, while a timer measures how long the event loop is kept waiting.
// Offscreen, with faked dialogs and the real trash.
//
//   QT_QPA_PLATFORM=offscreen removal_bench <tree> trash|direct
//
// Prints one figure per line: name value unit.

#include "fakes/event_loop_gaps.h"
#include "fakes/fake_services.h"
#include "mainwindow/main_window.h"
#include "presentation/list_model.h"
#include "platform/trash.h"
#include "settings/options.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3 || (std::strcmp(argv[2], "trash") != 0 && std::strcmp(argv[2], "direct") != 0)) {
        std::fprintf(stderr, "usage: removal_bench <tree> trash|direct\n");
        return 2;
    }
    const bool direct = std::strcmp(argv[2], "direct") == 0;

    hm::fakes::FakeServices fakes;
    fakes.random.values = {0.5};
    hm::SaveSetting(fakes.settings, hm::keys::ShowAgain, "1"); // no splash
    hm::SaveSetting(fakes.settings, hm::keys::Combo1, direct ? "1" : "0");
    hm::Services services = fakes.services();
    std::unique_ptr<hm::TrashService> trash = hm::UserTrash();
    services.trash = trash.get();

    hm::Form1 window(services);
    window.Form_Load();
    window.show();
    window.roots().Add(std::string(argv[1]) + "/");
    window.button(4)->click();
    const std::size_t listed = window.results().Count();

    QElapsedTimer clock;
    hm::fakes::EventLoopGaps loopGaps(clock);
    window.button(5)->click();
    const double took = clock.nsecsElapsed() / 1e6;
    const double maxGap = loopGaps.Stop();

    std::printf("listed %zu folders\n", listed);
    std::printf("left %zu folders\n", window.results().Count());
    std::printf("removal_ms %.1f ms\n", took);
    std::printf("removal_max_gap_ms %.1f ms\n", maxGap);
    return window.results().Count() == 0 ? 0 : 1;
}
