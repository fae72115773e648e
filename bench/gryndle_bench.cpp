// Measures the refresh cycle and the message display on real files with the
// program's own code paths and widgets (offscreen), one "name value" line per
// figure. Times are in milliseconds.
//
//   gryndle-bench --make-data DIR [--pairs N] [--log-lines N | --log-bytes N] [--log-shape path|blanks]
//       lays out DIR/quarantine (N message pairs, unless it is there) and
//       DIR/mail.log (names after a path) or DIR/mail-blanks.log (names after words)
//   gryndle-bench --quarantine DIR --log FILE [--log-shape path|blanks]
//       measures them; the shape is that of the lines appended for refresh_appended_ms;
//       then the details view on them: its first screen, its longest frame of a
//       scroll from top to bottom, a refresh with it over one without
//   gryndle-bench --log-only FILE [--quarantine DIR]
//       the log index alone on FILE: its time, processor time, records and the memory it takes beyond them
//   gryndle-bench --show FOLDER NAME
//       the display of the message FOLDER/NAME in the main window
//   gryndle-bench --view FILE
//       the viewer on FILE: until it is shown, and until it is filled in

#include "bench_data.h"
#include "core/review/log/log_index.h"
#include "core/review/quarantine/quarantine_scan.h"
#include "core/support/pathutils.h"
#include "find_typing.h"
#include "gui/dialogs/file_viewer.h"
#include "gui/main_window/main_window.h"
#include "gui/message_lists/message_list_view.h"
#include "gui/platform/application.h"
#include "gui/review/quarantine_review.h"
#include "gui/tray/tray_shell_icon.h"
#include "process_time.h"
#include "restart_measure.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace gryndle::bench;
using namespace gryndle;

namespace {

double Milliseconds(const std::function<void()>& action) {
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median time of action over runs, each after an untimed setup.
double MedianAfter(int runs, const std::function<void()>& setup, const std::function<void()>& action) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        setup();
        times.push_back(Milliseconds(action));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double Median(int runs, const std::function<void()>& action) {
    return MedianAfter(
        runs, [] {}, action);
}

void Print(const char* name, double value) {
    std::printf("%s %.3f\n", name, value);
}

std::string Argument(int argc, char** argv, const char* name, const char* fallback = "") {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return fallback;
}

// The figures that do not depend on the quarantine given: display time against
// message size, the layout of a huge log line, the viewer on a 50 MB message.
void MeasureSizes(MainWindow& form, QuarantineReview& review, const fs::path& scratch) {
    fs::create_directories(scratch / "sizes");
    WriteFile(scratch / "sizes" / "SMALL.MSG", Message(1, 10));
    WriteFile(scratch / "sizes" / "SMALL.RCP", "Recipient: <a@example.org>\r\n");
    {
        std::ofstream big(scratch / "sizes" / "BIG.MSG", std::ios::binary);
        big << Message(2, 0);
        std::string block(1 << 20, 'b');
        for (std::size_t i = 0; i < block.size(); i += 80)
            block[i] = '\n';
        for (int i = 0; i < 200; ++i)
            big << block;
    }
    WriteFile(scratch / "sizes" / "BIG.RCP", "Recipient: <a@example.org>\r\n");
    Settings.TrashDirectory = (scratch / "sizes").string() + "/";
    Settings.LogFile.clear();
    review.RefreshQuarantine(); // lists SMALL.MSG, BIG.MSG
    auto select = [&](int row) {
        form.MessageList()->setCurrentIndex(form.MessageList()->model()->index(row, 0));
    };
    select(0);
    Print("display_1kb_ms", Median(20, [&] { review.ShowSelectedMessage(); }));
    select(1);
    Print("display_200mb_ms", Median(20, [&] { review.ShowSelectedMessage(); }));

    WriteFile(scratch / "sizes" / "huge-line.log", std::string(1 << 20, 'x') + " SMALL.MSG\r\n");
    LoadLogIndex(review.LogIndex, (scratch / "sizes" / "huge-line.log").string());
    select(0);
    Print("log_line_1mb_display_ms", Median(5, [&] { review.ShowSelectedMessage(); }));

    {
        std::ofstream fifty(scratch / "sizes" / "FIFTY.MSG", std::ios::binary);
        std::string line(99, 'v');
        line += '\n';
        for (int i = 0; i < 500000; ++i)
            fifty << line;
    }
    Print("viewer_50mb_ms", Milliseconds([&] {
              FileViewer viewer;
              viewer.Prepare((scratch / "sizes" / "FIFTY.MSG").string());
              viewer.show();
              QCoreApplication::processEvents();
              viewer.Memo->verticalScrollBar()->setValue(viewer.Memo->verticalScrollBar()->maximum());
              QCoreApplication::processEvents();
          }));
}

// A whole load of the log, as after a rotation or a change of the setting, is
// forced by naming the log by another path each time (a link to it).
std::function<void()> LogRenamer(const std::string& logFile, const fs::path& scratch) {
    const std::string link = (scratch / "log-link").string();
    fs::create_symlink(fs::absolute(logFile), link);
    return [logFile, link] { Settings.LogFile = Settings.LogFile == link ? logFile : link; };
}

// 100 pairs of the given round laid into the quarantine, or taken out again.
void AddPairs(const std::string& quarantine, int round) {
    for (int i = 0; i < 100; ++i) {
        const std::string name = "ADDED" + std::to_string(round) + "X" + std::to_string(i);
        WriteFile(fs::path(quarantine) / (name + ".MSG"), Message(static_cast<std::size_t>(i), 20));
        WriteFile(fs::path(quarantine) / (name + ".RCP"), "Recipient: <postmaster@example.org>\r\n");
    }
}
void RemovePairs(const std::string& quarantine, int round) {
    for (int i = 0; i < 100; ++i) {
        const std::string name = "ADDED" + std::to_string(round) + "X" + std::to_string(i);
        fs::remove(fs::path(quarantine) / (name + ".MSG"));
        fs::remove(fs::path(quarantine) / (name + ".RCP"));
    }
}

// A refresh that finds nothing changed, and one after 1 MB of new lines was
// appended to a copy of the log while 100 pairs arrived and 100 others left
// (the data stays as it was made).
void MeasureRepeatedRefresh(QuarantineReview& review, const fs::path& scratch, const std::string& shape,
                            std::size_t pairs) {
    Print("refresh_again_ms", Median(5, [&] { review.RefreshQuarantine(); }));
    const std::string logFile = Settings.LogFile;
    const fs::path copy = scratch / "appended.log";
    fs::copy_file(logFile, copy);
    Settings.LogFile = copy.string();
    int round = 0;
    AddPairs(Settings.TrashDirectory, round);
    review.RefreshQuarantine();
    std::mt19937 random(2);
    std::size_t lineNumber = 0;
    Print("refresh_appended_ms", MedianAfter(
                                     5,
                                     [&] {
                                         std::ofstream log(copy, std::ios::binary | std::ios::app);
                                         for (std::size_t written = 0; written < (1u << 20);) {
                                             std::string line = LogLine(shape, lineNumber++, pairs, random);
                                             log << line;
                                             written += line.size();
                                         }
                                         RemovePairs(Settings.TrashDirectory, round);
                                         AddPairs(Settings.TrashDirectory, ++round);
                                     },
                                     [&] { review.RefreshQuarantine(); }));
    RemovePairs(Settings.TrashDirectory, round);
    Settings.LogFile = logFile;
    fs::remove(copy);
}

// The details view on the quarantine: its first screen read from cold (its
// summaries forgotten by showing an empty folder first), a scroll from top to
// bottom a page at a time (at most 10,000 pages) with each page painted, and a refresh with it over
// one without, the two taken in turns so that a busy machine weighs on both alike.
void MeasureDetails(MainWindow& form, QuarantineReview& review, const fs::path& scratch) {
    const std::string quarantine = Settings.TrashDirectory;
    const std::string empty = (scratch / "empty").string() + "/";
    fs::create_directories(empty);
    form.resize(1024, 768);
    QCoreApplication::processEvents();
    QAction* details = form.findChild<QAction*>("DetailsAction");
    details->trigger();
    Print("details_first_screen_ms", MedianAfter(
                                         3,
                                         [&] {
                                             Settings.TrashDirectory = empty;
                                             review.RefreshQuarantine();
                                             Settings.TrashDirectory = quarantine;
                                             ScanQuarantine(review.MessageNames, Settings.TrashDirectory);
                                             SortMessageNames(review.MessageNames);
                                         },
                                         [&] {
                                             review.FillMessageList();
                                             form.repaint();
                                         }));

    auto* view = form.findChild<QTreeView*>("MessageDetailsView");
    QScrollBar* scroll = view->verticalScrollBar();
    double longest = 0;
    // At most 10,000 pages, spread over the list: each new page reads its summaries.
    const int step = std::max(scroll->pageStep(), scroll->maximum() / 10000);
    for (int value = 0; value < scroll->maximum(); value += step) {
        longest = std::max(longest, Milliseconds([&] {
                               scroll->setValue(value + step);
                               view->viewport()->repaint();
                           }));
    }
    Print("details_max_frame_ms", longest);
    Print("find_keystroke_ms", LongestFindKeystrokeMs(form));

    std::vector<double> plain;
    std::vector<double> detailed;
    // Thirty turns each: the median of ten swung by a tenth between runs on a
    // busy two-core machine. The folder is listed whole on every fifth
    // refresh, as often in either.
    for (int run = 0; run < 30; ++run) {
        for (std::vector<double>* times : {&plain, &detailed}) {
            details->trigger();
            times->push_back(Milliseconds([&] {
                review.RefreshQuarantine();
                form.repaint();
            }));
        }
    }
    std::sort(plain.begin(), plain.end());
    std::sort(detailed.begin(), detailed.end());
    Print("details_refresh_ratio", detailed[detailed.size() / 2] / plain[plain.size() / 2]);
    details->trigger();
}

double PeakRssMb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

// The tooltips of the labels that show the message's texts, each as a hover
// shows it: the slowest, and what showing them added to the peak memory.
void MeasureTooltips(MainWindow& form) {
    const double before = PeakRssMb();
    double slowest = 0;
    for (const char* name :
         {"LogFileEntryLabel", "SubjectLabel", "ToLabel", "FromLabel", "SMTPFromLabel", "SMTPToLabel"}) {
        auto* label = form.findChild<QLabel*>(QString::fromLatin1(name));
        slowest = std::max(slowest, Milliseconds([&] {
                               QToolTip::showText(label->mapToGlobal(QPoint(2, 2)), label->toolTip(), label);
                               for (QWidget* widget : QApplication::topLevelWidgets()) {
                                   if (widget->inherits("QTipLabel") && widget->isVisible())
                                       widget->repaint();
                               }
                           }));
        QToolTip::hideText();
        QCoreApplication::processEvents();
    }
    Print("tooltip_ms", slowest);
    Print("tooltip_rss_growth_mb", PeakRssMb() - before);
}

double RssMb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
#else
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
#endif
}

// The log index alone, each load a whole one by a fresh index: its time, its
// records, and the peak memory of the loads beyond the records they keep.
// With a quarantine, the loads read for its names, as a refresh does.
int MeasureLogOnly(const std::string& logFile, const std::string& quarantine) {
    TMessageNames names;
    if (!quarantine.empty())
        ScanQuarantine(names, WithTrailingBackslash(quarantine));
    const double before = RssMb();
    std::size_t records = 0;
    const TWallAndCpu load = MedianWallAndCpu(
        3, [] {},
        [&] {
            TLogIndex index;
            if (!quarantine.empty())
                LoadLogIndex(index, logFile, names);
            else
                LoadLogIndex(index, logFile);
            records = index.Count();
        });
    Print("log_index_ms", load.WallMs);
    Print("log_index_cpu_ms", load.CpuMs);
    Print("log_records", static_cast<double>(records));
    Print("index_above_records_mb",
          PeakRssMb() - before - static_cast<double>(records * sizeof(TLogRecord)) / 1048576.0);
    // The load of a second run, from the index the first kept.
    const fs::path kept = fs::temp_directory_path() / ("gryndle-bench-kept-" + std::to_string(::getpid()));
    Print("restart_log_index_ms", KeptIndexLoadMs(logFile, kept.string()));
    fs::remove(kept);
    return 0;
}

// The display of one message as a refresh shows it: the selection, the reading,
// the labels and panes, the layout and one paint of the whole window. The
// median of three, after one display of a small message that loads the fonts.
int MeasureShow(Application& application, const std::string& folder, const std::string& name,
                const fs::path& scratch) {
    MainWindow form(application, std::make_unique<TrayShellIcon>(), CurrentUserRegistryFactory());
    auto& review = *new QuarantineReview(form, application, CurrentUserRegistryFactory());
    form.show();
    Settings.RelayDirectory = scratch.string() + "/";
    Settings.ArchiveDirectory = scratch.string() + "/";
    Settings.LogFile.clear();
    WriteFile(scratch / "WARM.MSG", Message(1, 10));
    WriteFile(scratch / "WARM.RCP", "Recipient: <a@example.org>\r\n");
    auto display = [&](const std::string& trash, const std::string& message) {
        Settings.TrashDirectory = WithTrailingBackslash(trash);
        review.MessageNames = {message};
        review.FillMessageList();
        QCoreApplication::processEvents();
        form.repaint();
    };
    display(scratch.string(), "WARM.MSG");
    Print("display_ms", Median(3, [&] { display(folder, name); }));
    Print("peak_rss_mb", PeakRssMb());
    MeasureTooltips(form);
    return 0;
}

// The viewer on one file: shown (its first part on screen), then filled in.
int MeasureView(const std::string& file) {
    auto start = std::chrono::steady_clock::now();
    auto since = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    FileViewer viewer;
    viewer.Prepare(file);
    viewer.show();
    QCoreApplication::processEvents();
    viewer.repaint();
    Print("viewer_ms", since());
    // The longest the event loop waits for one turn while the text fills in:
    // keys and paints wait as long.
    double longestTurn = 0;
    while (viewer.Loading())
        longestTurn = std::max(longestTurn, Milliseconds([] { QCoreApplication::processEvents(); }));
    viewer.repaint();
    Print("viewer_filled_ms", since());
    Print("viewer_longest_turn_ms", longestTurn);
    Print("viewer_blocks", viewer.Memo->document()->blockCount());
    Print("peak_rss_mb", PeakRssMb());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (std::string root = Argument(argc, argv, "--make-data"); !root.empty()) {
        MakeData(root, std::stoul(Argument(argc, argv, "--pairs", "100000")),
                 std::stoul(Argument(argc, argv, "--log-lines", "3000000")),
                 std::stoull(Argument(argc, argv, "--log-bytes", "0")),
                 Argument(argc, argv, "--log-shape", "path"));
        return 0;
    }
    if (std::string logOnly = Argument(argc, argv, "--log-only"); !logOnly.empty())
        return MeasureLogOnly(logOnly, Argument(argc, argv, "--quarantine"));
    const std::string quarantine = Argument(argc, argv, "--quarantine");
    const std::string logFile = Argument(argc, argv, "--log");
    std::string showFolder;
    std::string showName;
    for (int i = 1; i + 2 < argc; ++i) {
        if (std::strcmp(argv[i], "--show") == 0) {
            showFolder = argv[i + 1];
            showName = argv[i + 2];
        }
    }
    const std::string viewFile = Argument(argc, argv, "--view");
    if (quarantine.empty() && showName.empty() && viewFile.empty()) {
        std::cerr << "usage: gryndle-bench --quarantine DIR --log FILE | --make-data DIR | --log-only FILE"
                     " | --show FOLDER NAME"
                     " | --view FILE\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_INIT_RESOURCE(tray);
    Application application(argc, argv);
    application.SetTitle(QStringLiteral("Gryndle"));
    Application::SetMessageBoxAnswerer([](const TMessageBoxRequest& request) {
        std::cerr << "message box: " << request.Text.toStdString() << "\n";
        return mrOk;
    });
    const fs::path scratch = fs::temp_directory_path() / ("gryndle-bench-" + std::to_string(::getpid()));
    // The View menu's choices are stored: into a settings file of the run's own, never the user's.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((scratch / "config").string()));
    // So is the kept log index.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString((scratch / "state").string()));
    if (!viewFile.empty())
        return MeasureView(viewFile);
    fs::create_directories(scratch);
    fs::create_directories(scratch / "state");
    if (!showName.empty()) {
        int result = MeasureShow(application, showFolder, showName, scratch);
        fs::remove_all(scratch);
        return result;
    }

    MainWindow form(application, std::make_unique<TrayShellIcon>(), CurrentUserRegistryFactory());
    auto& review = *new QuarantineReview(form, application, CurrentUserRegistryFactory());
    form.show();
    Settings.TrashDirectory = WithTrailingBackslash(quarantine);
    Settings.LogFile = logFile;
    Settings.RelayDirectory = scratch.string() + "/";
    Settings.ArchiveDirectory = scratch.string() + "/";

    Print("scan_ms", Median(3, [&] {
              ScanQuarantine(review.MessageNames, Settings.TrashDirectory);
              SortMessageNames(review.MessageNames);
          }));
    // As a refresh reads a log whole: for the names the folder holds.
    const auto forget = LogRenamer(logFile, scratch);
    const TWallAndCpu load = MedianWallAndCpu(3, forget, [&] {
        LoadLogIndex(review.LogIndex, Settings.LogFile, review.MessageNames);
        review.LogIndex.Sort();
    });
    Print("log_index_ms", load.WallMs);
    Print("log_index_cpu_ms", load.CpuMs);
    Print("log_records", static_cast<double>(review.LogIndex.Count()));
    Print("fill_list_ms", Milliseconds([&] { review.FillMessageList(); }));
    Print("display_ms", Median(20, [&] { review.ShowSelectedMessage(); }));
    // The list filled and the first message shown, as the end of a refresh does, painted.
    Print("list_shown_ms", Median(3, [&] {
              review.FillMessageList();
              QCoreApplication::processEvents();
              form.repaint();
          }));
    // A first refresh: the log read whole, the folder listed, the list made.
    Print("refresh_ms", MedianAfter(
                            5,
                            [&] {
                                forget();
                                review.QuarantineListing.Forget();
                                review.MessageNames.clear();
                            },
                            [&] { review.RefreshQuarantine(); }));
    Settings.LogFile = logFile;
    MeasureRepeatedRefresh(review, scratch, Argument(argc, argv, "--log-shape", "path"),
                           review.MessageNames.size());
    Print("peak_rss_mb", PeakRssMb());
    MeasureDetails(form, review, scratch);

    MeasureSizes(form, review, scratch);
    // A second start over the same data, the first run's memory given back.
    ClearLogIndex(review.LogIndex);
    review.MessageNames.clear();
    review.QuarantineListing.Forget();
    Settings.TrashDirectory = WithTrailingBackslash(quarantine);
    Settings.LogFile = logFile;
    bool lineShown = false;
    bool logged = false;
    // A first run over this data, which keeps what the next start takes.
    RestartListShownMs(application, lineShown, logged);
    std::vector<double> restarts;
    for (int run = 0; run < 3; ++run)
        restarts.push_back(RestartListShownMs(application, lineShown, logged));
    std::sort(restarts.begin(), restarts.end());
    Print("restart_list_shown_ms", restarts[1]);
    Print("restart_log_line_shown", lineShown ? 1 : 0);
    Print("restart_message_logged", logged ? 1 : 0);
    fs::remove_all(scratch);
    return 0;
}
