// Times the scan as the window runs it, against the engine alone, and the
// whole-list commands on a long result list, then a million results.
// Offscreen, with faked services.
//
//   QT_QPA_PLATFORM=offscreen gui_bench <tree> [runs]
//
// Prints one figure per line: name value unit.

#include "fakes/event_loop_gaps.h"
#include "fakes/fake_services.h"
#include "mainwindow/main_window.h"
#include "platform/filesystem.h"
#include "platform/process_memory.h"
#include "presentation/qt_list_model.h"
#include "scan/scan_engine.h"
#include "settings/options.h"
#include "settings/stored_scan_options.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QHeaderView>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class CountingListener final : public hm::ScanListener {
public:
    void FolderFound(const std::string&) override { ++found; }
    void ScanFailed(const hm::ScanFailure&) override { ++failed; }
    std::size_t found = 0;
    std::size_t failed = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Print(const char* name, double value, const char* unit)
{
    std::printf("%s %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Resident memory of this process.
double ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The resident size after each of a row of scans in one window. The heap's
// own ups and downs are a few MiB from scan to scan; growth shows as a later
// half that stands higher than the earlier one.
void PrintResidentSeries(const char* name, const std::vector<double>& resident, const char* what)
{
    std::printf("%s", name);
    for (double r : resident)
        std::printf(" %.1f", r / 1048576.0);
    const auto half = resident.begin() + static_cast<std::ptrdiff_t>(resident.size() / 2);
    const double earlier = *std::max_element(resident.begin(), half);
    const double later = *std::max_element(half, resident.end());
    std::printf(" MiB after %zu %s; highest of the later half against the earlier: %+.1f MiB (target: no growth)\n",
                resident.size(), what, (later - earlier) / 1048576.0);
}

// Drops the page cache (as root), so that the next scan reads from the disk.
bool DropPageCache()
{
    ::sync();
    std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (!drop)
        return false;
    const bool written = std::fputs("3\n", drop) >= 0;
    return std::fclose(drop) == 0 && written;
}

std::string Padded(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}

// Uncheck All then Check All, each with its repaint, the medians of runs.
void TimeCheckAndUncheckAll(hm::Form1& window, int runs, const std::string& prefix)
{
    std::vector<double> check;
    std::vector<double> uncheck;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        window.button(3)->click();
        window.repaint();
        QApplication::processEvents();
        uncheck.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        window.button(2)->click();
        window.repaint();
        QApplication::processEvents();
        check.push_back(t.nsecsElapsed() / 1e6);
    }
    Print((prefix + "check_all").c_str(), Median(check), "ms (target <= 50)");
    Print((prefix + "uncheck_all").c_str(), Median(uncheck), "ms (target <= 50)");
}

// A million results through the window's own path: a walk that hands out
// 1,000 x 1,000 folders as fast as it can, three times in one window. Then
// Check All, Uncheck All and scrolling at a million rows.
void MillionRows(hm::Form1& window, hm::fakes::FakeServices& fakes)
{
    constexpr int kSide = 1000;
    std::size_t textBytes = 0;
    window.SetWalk([&](const std::string& root, hm::ScanListener& listener, const std::atomic<bool>& stop,
                       hm::ScanProgress& progress) {
        textBytes = 0;
        std::string path;
        for (int i = 0; i < kSide && !stop; ++i) {
            const std::string folder = root + "folder " + Padded(i);
            progress.SetCurrentPath(folder);
            for (int j = 0; j < kSide; ++j) {
                path = folder;
                path += "/This one is empty ";
                path += Padded(j);
                textBytes += path.size();
                listener.FolderFound(path);
            }
        }
    });
    fakes.messages.onShow = [](const auto&) {};
    window.roots().Clear();
    window.roots().Add("/million/");
    window.PushButton9_Click(); // the lower Clear List
    QApplication::processEvents();

    const double before = ResidentBytes();
    std::vector<double> resident;
    std::vector<double> gaps;
    constexpr int kScans = 8;
    for (int run = 0; run < kScans; ++run) {
        QElapsedTimer clock;
        hm::fakes::EventLoopGaps loopGaps(clock);
        window.button(4)->click();
        const double maxGap = loopGaps.Stop();
        window.repaint();
        QApplication::processEvents();
        gaps.push_back(maxGap);
        resident.push_back(ResidentBytes());
    }
    const double rows = static_cast<double>(window.results().Count());
    std::printf("million_rows %.0f rows, %.1f MiB of path text\n", rows, textBytes / 1048576.0);
    Print("million_fill_max_gap", *std::max_element(gaps.begin(), gaps.end()),
          "ms (target <= 50, longest event-loop wait while the list fills, worst of 8 scans)");
    // Taken after the last scan, when the process holds the most.
    std::printf("million_bytes_per_row %.1f bytes beyond the path text (target <= 100)\n",
                (resident.back() - before - static_cast<double>(textBytes)) / rows);
    std::printf("million_resident_before %.1f MiB\n", before / 1048576.0);
    PrintResidentSeries("million_resident", resident, "scans of a million rows");

    TimeCheckAndUncheckAll(window, 5, "million_");

    // Scrolling: jumps across the whole list, then a page at a time, each
    // step painted before the next.
    QScrollBar* bar = window.listView2()->verticalScrollBar();
    double worstJump = 0;
    for (int step = 0; step <= 50; ++step) {
        QElapsedTimer t;
        t.start();
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * ((step * 37) % 51) / 50));
        window.listView2()->viewport()->repaint();
        QApplication::processEvents();
        worstJump = std::max(worstJump, t.nsecsElapsed() / 1e6);
    }
    double worstPage = 0;
    window.listView2()->setFocus();
    for (int step = 0; step < 50; ++step) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(window.listView2(), Qt::Key_PageDown);
        window.listView2()->viewport()->repaint();
        QApplication::processEvents();
        worstPage = std::max(worstPage, t.nsecsElapsed() / 1e6);
    }
    Print("million_scroll_jump_worst", worstJump, "ms (target <= 50)");
    Print("million_scroll_page_worst", worstPage, "ms (target <= 50)");
    // A click on one box deep down.
    QElapsedTimer t;
    t.start();
    window.results().SetChecked(window.results().Count() / 2, false);
    window.listView2()->viewport()->repaint();
    QApplication::processEvents();
    Print("million_check_one", t.nsecsElapsed() / 1e6, "ms (target <= 50)");
}

} // namespace

int main(int argc, char* argv[])
{
    // As the program starts.
    hm::KeepLargeBlocksMapped();
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_bench <tree> [runs]\n");
        return 2;
    }
    std::string tree = argv[1];
    while (tree.size() > 1 && tree.back() == '/')
        tree.pop_back();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    hm::fakes::FakeServices fakes;
    fakes.random.values = {0.5};
    hm::SaveSetting(fakes.settings, hm::keys::ShowAgain, "1"); // no splash

    hm::Form1 window(fakes.services());
    window.Form_Load();
    window.show();
    window.roots().Add(tree + "/");

    // The engine alone, as the headless scanner runs it.
    auto headlessRun = [&](std::size_t& found) {
        hm::StoredScanOptions options(fakes.settings);
        hm::ScanEngine engine(hm::NativeFileSystem(), options);
        CountingListener listener;
        std::atomic<bool> stop{false};
        QElapsedTimer t;
        t.start();
        engine.SearchEmptyFoldersinFolder(tree + "/", listener, stop);
        found = listener.found;
        return t.nsecsElapsed() / 1e6;
    };

    // From the click to "Done.", and the longest the event loop was away.
    std::vector<double> gaps;
    auto windowRun = [&] {
        QElapsedTimer clock;
        qint64 doneAt = -1;
        fakes.messages.onShow = [&](const auto& m) {
            if (m.text == QStringLiteral("Done."))
                doneAt = clock.nsecsElapsed();
        };
        hm::fakes::EventLoopGaps loopGaps(clock);
        window.button(4)->click();
        const double maxGap = loopGaps.Stop();
        gaps.push_back(maxGap);
        return doneAt / 1e6;
    };

    // From a cold disk, where the readers grow past the processors: the
    // window must stay as responsive.
    if (DropPageCache()) {
        const double coldMs = windowRun();
        Print("cold_window_scan", coldMs, "ms (the page cache dropped first)");
        Print("cold_window_max_event_loop_gap", gaps.back(), "ms (target <= 100)");
    } else {
        std::printf("cold_window_scan skipped: the page cache can't be dropped (needs root)\n");
    }

    // Interleaved, so that both see the same load on a shared machine; the
    // first pair warms the cache.
    std::vector<double> headless;
    std::vector<double> gui;
    std::vector<double> resident;
    std::size_t headlessFound = 0;
    for (int i = 0; i <= runs; ++i) {
        const double h = headlessRun(headlessFound);
        const double g = windowRun();
        resident.push_back(ResidentBytes());
        if (i > 0) {
            headless.push_back(h);
            gui.push_back(g);
        } else {
            gaps.clear();
        }
    }
    const std::size_t guiFound = window.results().Count();
    const double headlessMs = Median(headless);
    const double guiMs = Median(gui);
    Print("headless_scan", headlessMs, "ms");
    Print("window_scan", guiMs, "ms");
    std::printf("window_scan_ratio %.2f x (target <= 1.25)\n", guiMs / headlessMs);
    Print("max_event_loop_gap", *std::max_element(gaps.begin(), gaps.end()), "ms (target <= 100, worst run)");
    Print("max_event_loop_gap_median", Median(gaps), "ms (median of the runs' longest gaps)");
    std::printf("results %zu folders (engine alone: %zu)\n", guiFound, headlessFound);
    PrintResidentSeries("window_resident", resident, "scans of the tree, each beside one by the engine alone");

    // Stop in the middle of the walk: from the click on "Stop" to "Done.".
    {
        QElapsedTimer clock;
        qint64 doneAt = -1;
        qint64 stopAt = -1;
        int headerChanges = 0;
        fakes.messages.onShow = [&](const auto& m) {
            if (m.text == QStringLiteral("Done."))
                doneAt = clock.nsecsElapsed();
        };
        const QMetaObject::Connection counting = QObject::connect(
            &window.rootsModel(), &QAbstractItemModel::headerDataChanged, [&] { ++headerChanges; });
        QTimer::singleShot(std::max(1, static_cast<int>(guiMs / 2)), [&] {
            stopAt = clock.nsecsElapsed();
            window.button(4)->click();
        });
        clock.start();
        window.button(4)->click();
        if (stopAt >= 0 && doneAt >= stopAt) {
            Print("stop_latency", (doneAt - stopAt) / 1e6, "ms (target <= 200)");
            std::printf("header_updates %.1f per second while scanning\n", headerChanges / (stopAt / 1e9));
        } else {
            std::printf("stop_latency not measured: the scan ended before the click\n");
        }
        QObject::disconnect(counting);
    }

    // Check All / Uncheck All on 100,000 results, repaint included.
    if (window.results().Count() < 100000) {
        std::vector<hm::ListModel::Item> more(100000 - window.results().Count(),
                                              hm::ListModel::Item{tree + "/filler", true});
        window.results().Append(std::move(more));
    }
    QApplication::processEvents();
    std::printf("result_rows %zu rows\n", window.results().Count());
    TimeCheckAndUncheckAll(window, runs, "");

    MillionRows(window, fakes);
    return 0;
}
