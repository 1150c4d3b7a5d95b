// How long the desktop program takes to answer while it shows heavy work, one program, the
// collection page with its list and log in sight. Two measures:
//  - click to painted (paint_clock.h): from a seller's input, posted to its widget, to the end
//    of the frame that shows its result, painted and handed to the window system. The inputs
//    go round: to the settings page and back from the header bar, wheel steps in the list, a
//    burst of log lines. Goal: a page switch and a list scroll <= 50 ms, idle and in a run.
//  - lateness (lateness_probe.h): a timer on the UI thread ticks every 5 ms and each tick
//    records how late it came. Goal: largest <= 50 ms.
// Phases:
//  idle    the ITEMS items listed, nothing running: click to painted only;
//  run     a run of ITEMS items against the sandbox marketplace, pictures on, both measures;
//  walk    "店铺采集" of the sandbox's 100-page shop (4,000 rows), 20 ms added to every page;
//  import  "导入" of a list file of ROWS rows, until the list has been painted.
// A phase that did not do its whole work (every item copied, every input painted, every shop
// row listed, every file row shown) prints FAILED and the program exits non-zero.
// It runs offscreen unless QT_QPA_PLATFORM says otherwise (xcb under Xvfb paints the same way
// and adds the copy to the X server).
//
// Usage: ui_latency_bench [ITEMS, default 10000] [ROWS, default 100000] [--only PHASE]
//                         [--profile: the paint time of each kind of widget while idle]
//                         [--catch [MS]: the UI thread's stack whenever a tick is MS (80) overdue]
//        ui_latency_bench --smoke     200 items, the 7-page shop, 1,000 rows; no figures

#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/gbk_text.h"
#include "engine/csv_row.h"
#include "event_loop_wait.h"
#include "lateness_probe.h"
#include "paint_clock.h"
#include "shell/activity_log_view.h"
#include "shell/address_box.h"
#include "shell/collection_page.h"
#include "shell/completion_window.h"
#include "shell/item_list_model.h"
#include "shell/main_window.h"
#include "shell/qt_text.h"
#include "smoke_flag.h"
#include "support/catalogue_items.h"
#include "support/csv_reader.h"
#include "support/program_fixture.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"
#include "texts/user_texts.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace quill;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Clicks as the user does, from the event loop, so that the probe sees the time it takes.
void clickLater(QPushButton* button) {
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

bool failed(const std::string& what) {
    std::printf("FAILED: %s\n", what.c_str());
    return false;
}

std::string itemId(int k) {
    return std::to_string(41000000000LL + k);
}

class Bench {
  public:
    static constexpr int kPageLatencyMs = 20;

    Bench(bench::PaintClock& clock, test::SandboxProcess& sandbox, test::ProgramFolder& folder,
          bool smoke)
        : clock_(clock), sandbox_(sandbox), folder_(folder), smoke_(smoke) {}

    bool start() {
        running_ = std::make_unique<test::RunningProgram>(folder_);
        if (!running_->program->start()) {
            return failed("the program did not start");
        }
        test::clickEntry(*running_->program, 4);  // "店铺采集": the collection page
        sampler_ = std::make_unique<bench::PaintSampler>(clock_, program().mainWindow(),
                                                         program().activityLog());
        return true;
    }

    bool run(int items) {
        std::vector<ItemListRow> rows;
        for (int k = 1; k <= items; ++k) {
            rows.push_back({utf8ToGbk("宝贝 ") + std::to_string(k), "1.00",
                            "http://" + sandbox_.itemHost() + "/item.htm?id=" + itemId(k),
                            itemId(k)});
        }
        program().itemList().replaceAll(std::move(rows));
        page()->model()->flushNow();
        const std::string csv = folder_.file(QStringLiteral("out/items.csv")).toStdString();
        page()->pathBox()->setText(QString::fromStdString(csv));

        auto* startButton = button("startButton");
        auto* pack = button("packButton");
        shell::CompletionWindow& done = program().completionWindow();
        if (!idle()) {
            return false;
        }
        const auto begin = Clock::now();
        probe_.start();
        clock_.paintCost.clear();
        clock_.profiling = profile;
        sampler_->start();
        clickLater(startButton);
        const bool ended = bench::runUntil(
            [&] {
                if (done.isVisible()) {
                    sampler_->stop();  // the completion window holds the inputs
                }
                return done.isVisible() && startButton->isEnabled() && pack->isEnabled();
            },
            smoke_ ? 300000 : 1800000);
        sampler_->stop();
        clock_.profiling = false;
        probe_.stop();
        const double seconds = msSince(begin) / 1000;
        program().controller()->waitForWorkers();
        // Before the check below reads the whole CSV file into memory.
        const double runPeak = peakMegabytes();
        if (!ended) {
            return failed("the run did not end with its CSV file written");
        }
        std::set<std::string> listed;
        for (int k = 1; k <= items; ++k) {
            listed.insert(itemId(k));
        }
        const auto records = test::readCsv(test::readFile(csv));
        const auto header = test::readCsv(csvHeader(OutputVersion::Assistant5));
        const std::size_t idColumn =
            std::find(header[1].begin(), header[1].end(), "num_id") - header[1].begin();
        std::set<std::string> copied;
        for (std::size_t i = header.size(); i < records.size(); ++i) {
            if (records[i].size() > idColumn) {
                copied.insert(records[i][idColumn]);
            }
        }
        const QString success = QStringLiteral("成功下载： %1").arg(items);
        if (copied != listed || records.size() != header.size() + listed.size() ||
            test::child<QLabel>(done, "completionSuccess")->text() != success) {
            return failed("the run copied " + std::to_string(copied.size()) + " of " +
                          std::to_string(items) + " items");
        }
        std::printf("run:    %d items copied in %.1f s with the list and the log in sight\n", items,
                    seconds);
        if (!smoke_) {
            std::printf("        peak memory of the run %.0f MB (CSV file %.0f MB)\n", runPeak,
                        QFileInfo(QString::fromStdString(csv)).size() / 1048576.0);
        }
        if (!smoke_) {
            sampler_->print("run");
        }
        if (profile) {
            clock_.printProfile();
        }
        if (sampler_->missed() > 0) {
            return failed("not every input in the run was painted");
        }
        finish("run");
        return true;
    }

    // The inputs timed with the list full and nothing running.
    bool idle() {
        clock_.profiling = profile;
        sampler_->start();
        const int rounds = smoke_ ? 1 : 6;
        const bool ended = bench::runUntil([&] { return sampler_->rounds() >= rounds; }, 120000);
        sampler_->stop();
        clock_.profiling = false;
        if (!ended || sampler_->missed() > 0) {
            return failed("not every input was painted while idle");
        }
        if (!smoke_) {
            sampler_->print("idle");
        }
        if (profile) {
            clock_.printProfile();
        }
        return true;
    }

    bool profile = false;
    void catchStalls(int lateMs) { probe_.catchLateMs = lateMs; }

    bool walk(const std::string& shop) {
        // The items of the entries the sandbox put on the shop's pages whose links a reader
        // can follow; the list takes each item once, however many entries show it.
        std::set<std::string> readable;
        for (const auto& cells : test::catalogueLines(sandbox_, "entry")) {
            if (cells.size() > 5 && cells[1] == shop && cells[5] == "readable=1") {
                readable.insert(cells[3]);
            }
        }
        const int expected = static_cast<int>(readable.size());
        if (expected == 0) {
            return failed("the sandbox lists no shop " + shop);
        }
        program().itemList().clear();
        page()->model()->flushNow();
        page()->addressBox()->setText(QString::fromStdString(sandbox_.shop(shop)));
        // Pages come as over a network, so that they arrive over a second rather than at once.
        if (!sandbox_.setFaults("latency_ms=" + std::to_string(kPageLatencyMs))) {
            return failed("the sandbox took no latency");
        }
        auto* add = button("addToListButton");
        auto* rowCount = test::child<QLabel>(program().mainWindow(), "rowCountLabel");
        const QString all = QString::number(expected);
        const auto begin = Clock::now();
        probe_.start();
        clickLater(add);
        const bool ended = bench::runUntil(
            [&] { return add->isEnabled() && rowCount->text() == all; }, smoke_ ? 120000 : 600000);
        probe_.stop();
        const double seconds = msSince(begin) / 1000;
        program().intake().waitForWalks();
        sandbox_.setFaults("latency_ms=0");
        page()->model()->flushNow();
        const std::vector<ItemListRow> listed = program().itemList().rows();
        std::set<std::string> ids;
        for (const ItemListRow& row : listed) {
            ids.insert(row.itemId);
        }
        if (!ended || ids != readable || listed.size() != ids.size()) {
            return failed("the walk listed " + std::to_string(listed.size()) +
                          " rows; the shop has " + std::to_string(expected));
        }
        std::printf("walk:   shop \"%s\", %d rows listed in %.2f s, %d ms added to every page\n",
                    shop.c_str(), expected, seconds, kPageLatencyMs);
        finish("walk");
        return true;
    }

    bool import(int rows) {
        const QString file = folder_.file(QStringLiteral("import.txt"));
        std::string text;
        for (int k = 1; k <= rows; ++k) {
            text += utf8ToGbk("宝贝 ") + std::to_string(k) + "||" + itemId(k) + "||1.00||http://" +
                    sandbox_.itemHost() + "/item.htm?id=" + itemId(k) + "\r\n";
        }
        folder_.write(QStringLiteral("import.txt"), QByteArray::fromStdString(text));
        text = {};
        const std::size_t fileBytes = static_cast<std::size_t>(QFileInfo(file).size());
        program().itemList().clear();
        page()->model()->flushNow();

        auto* view = test::child<QTableView>(program().mainWindow(), "itemListView");
        auto* rowCount = test::child<QLabel>(program().mainWindow(), "rowCountLabel");
        bench::PaintWatch painted(view->viewport());
        running_->desktop.fileAnswers.push_back(file);
        const std::size_t messages = running_->desktop.messages.size();
        const QString all = QString::number(rows);
        const auto begin = Clock::now();
        probe_.start();
        clickLater(button("importButton"));
        const bool shown = bench::runUntil(
            [&] {
                return running_->desktop.messages.size() > messages && rowCount->text() == all &&
                       painted.after(begin);
            },
            smoke_ ? 120000 : 600000);
        const double shownMs =
            shown ? std::chrono::duration<double, std::milli>(painted.last() - begin).count() : 0;
        bench::runUntil([] { return false; }, 200);  // whatever the showing left for later
        probe_.stop();
        const bool allThere = program().itemList().size() == static_cast<std::size_t>(rows) &&
                              view->model()->rowCount() == rows &&
                              view->model()->index(rows - 1, 3).data().toString() ==
                                  QString::fromStdString(itemId(rows)) &&
                              running_->desktop.messages.back().text ==
                                  shell::fromGbk(listImportedText(true, 0).text);
        if (!shown || !allThere) {
            return failed("the import showed " + std::to_string(view->model()->rowCount()) +
                          " of " + std::to_string(rows) + " rows");
        }
        std::printf("import: %d rows (%.1f MB file) read and painted %.0f ms after the click\n",
                    rows, fileBytes / 1048576.0, shownMs);
        finish("import");
        return true;
    }

  private:
    shell::Program& program() { return *running_->program; }
    shell::CollectionPage* page() { return program().mainWindow().collectionPage(); }
    QPushButton* button(const char* name) {
        return test::child<QPushButton>(program().mainWindow(), name);
    }
    void finish(const char* phase) {
        if (!smoke_) {
            probe_.print(phase);
            std::printf("        peak memory so far %.0f MB\n", peakMegabytes());
        }
    }

    bench::PaintClock& clock_;
    test::SandboxProcess& sandbox_;
    test::ProgramFolder& folder_;
    const bool smoke_;
    std::unique_ptr<test::RunningProgram> running_;
    std::unique_ptr<bench::PaintSampler> sampler_;
    bench::LatenessProbe probe_;
};

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = takeSmokeFlag(argc, argv);
    std::string only;
    std::vector<int> numbers;
    bool profile = false;
    int catchMs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--profile") == 0) {
            profile = true;
        } else if (std::strcmp(argv[i], "--catch") == 0) {
            catchMs = i + 1 < argc && std::atoi(argv[i + 1]) > 0 ? std::atoi(argv[++i]) : 80;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            numbers.push_back(std::atoi(argv[i]));
        }
    }
    const int items = smoke ? 200 : numbers.size() > 0 ? numbers[0] : 10000;
    const int rows = smoke ? 1000 : numbers.size() > 1 ? numbers[1] : 100000;
    const std::string shop = smoke ? "putong" : "big";
    if (items < 1 || rows < 1 ||
        !(only.empty() || only == "run" || only == "walk" || only == "import")) {
        std::printf(
            "usage: ui_latency_bench [--smoke] [ITEMS] [ROWS] [--only run|walk|import] "
            "[--profile] [--catch [MS]]\n");
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bench::PaintClock app(argc, argv);

    test::ProgramFolder folder(/*withCredentials=*/false);
    test::SandboxProcess sandbox(
        {"--items", std::to_string(only == "import" ? 40 : items), "--write-home", folder.path()});
    // Description pictures on, failed ones retried then removed, Taobao Assistant 5.X: the
    // heaviest run, saved as the settings page saves it.
    folder.write(QStringLiteral("options/options.ini"),
                 QByteArray::fromStdString("[DL_PIC]\r\ndownload=" + utf8ToGbk("真") +
                                           "\r\ntaobao_only=" + utf8ToGbk("假") +
                                           "\r\nfall=3\r\n[SAVE]\r\ntype=5\r\n"));
    Bench bench(app, sandbox, folder, smoke);
    bench.profile = profile;
    bench.catchStalls(catchMs);
    const auto skipped = [&](const char* phase) { return !only.empty() && only != phase; };
    const bool whole = bench.start() && (skipped("run") || bench.run(items)) &&
                       (skipped("walk") || bench.walk(shop)) &&
                       (skipped("import") || bench.import(rows));
    if (!whole) {
        return 1;
    }
    if (smoke) {
        std::printf(
            "smoke run: every item copied, every shop row listed, every file row shown;"
            " no figures\n");
    }
    return 0;
}
