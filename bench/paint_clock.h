#pragma once
// Click-to-painted: how long from a seller's input to the frame that shows what it did.
//
// The input is posted to its widget, as the window system's input is queued, so the time
// includes the wait behind whatever the UI thread is doing then (a run's batches, a paint).
// The time ends when Qt has painted the frame and handed it to the window system: the
// application's notify() sees every QEvent::UpdateRequest, during which the repaint manager
// sends the Paint events of the dirty widgets and then flushes the backing store. A frame
// counts for an input when the input's widget (the new page, the list's or the log's
// viewport) was painted in it and what the input changes is there (the page current, the list
// scrolled, the burst's last line kept).
// An event filter on Paint alone sees a widget's paint begin, not the frame end; QWidget::grab
// paints once more on its own, which is not what the window shows.

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/activity_log.h"
#include "shell/activity_log_view.h"
#include "shell/collection_page.h"
#include "shell/header_bar.h"
#include "shell/main_window.h"
#include "thread_times.h"

namespace quill::bench {

using PaintTime = std::chrono::steady_clock::time_point;

inline double msBetween(PaintTime from, PaintTime to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Notes when the widget was last painted.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    bool after(PaintTime start) const { return last_ > start; }
    PaintTime last() const { return last_; }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            last_ = std::chrono::steady_clock::now();
        }
        return false;
    }

  private:
    QWidget* widget_;
    PaintTime last_{};
};

class PaintClock : public QApplication {
  public:
    using QApplication::QApplication;

    // Called at the end of every frame, with the widgets painted in it.
    std::function<void(PaintTime end, const std::vector<QWidget*>& painted)> onFrame;

    // While true, the time each kind of widget takes to paint, summed: calls and ms.
    bool profiling = false;
    std::map<std::string, std::pair<int, double>> paintCost;

    bool notify(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && receiver->isWidgetType()) {
            painted_.push_back(static_cast<QWidget*>(receiver));
            if (!profiling) {
                return QApplication::notify(receiver, event);
            }
            const PaintTime start = std::chrono::steady_clock::now();
            const bool result = QApplication::notify(receiver, event);
            auto& [calls, ms] = paintCost[kindOf(receiver)];
            ++calls;
            ms += msBetween(start, std::chrono::steady_clock::now());
            return result;
        }
        if (profiling && (type == QEvent::MouseButtonRelease || type == QEvent::Wheel)) {
            const PaintTime start = std::chrono::steady_clock::now();
            const bool result = QApplication::notify(receiver, event);
            auto& [calls, ms] = paintCost["input to " + kindOf(receiver)];
            ++calls;
            ms += msBetween(start, std::chrono::steady_clock::now());
            return result;
        }
        if (type != QEvent::UpdateRequest) {
            return QApplication::notify(receiver, event);
        }
        ++depth_;
        const bool result = QApplication::notify(receiver, event);
        if (--depth_ == 0 && !painted_.empty()) {
            const PaintTime end = std::chrono::steady_clock::now();
            std::vector<QWidget*> painted;
            painted.swap(painted_);
            if (onFrame) {
                onFrame(end, painted);
            }
        }
        return result;
    }

    void printProfile() const {
        std::vector<std::pair<double, std::string>> byCost;
        for (const auto& [kind, cost] : paintCost) {
            byCost.emplace_back(cost.second, kind + " (" + std::to_string(cost.first) + " paints)");
        }
        std::sort(byCost.rbegin(), byCost.rend());
        for (std::size_t i = 0; i < byCost.size() && i < 12; ++i) {
            std::printf("        paint %7.1f ms  %s\n", byCost[i].first, byCost[i].second.c_str());
        }
    }

  private:
    static std::string kindOf(QObject* widget) {
        std::string kind = widget->metaObject()->className();
        if (widget->objectName() == QLatin1String("qt_scrollarea_viewport") && widget->parent()) {
            kind = std::string(widget->parent()->metaObject()->className()) + " viewport";
        }
        if (!widget->objectName().isEmpty()) {
            kind += " #" + widget->objectName().toStdString();
        }
        return kind;
    }

    int depth_ = 0;
    std::vector<QWidget*> painted_;
};

// Goes round a seller's inputs one at a time, each timed to its painted frame, a short pause
// between them: to the settings page and back from the header bar, two wheel steps down the
// list and one up, a burst of log lines.
class PaintSampler {
  public:
    enum Kind { PageSwitch, ListScroll, LogBurst, kKinds };
    static constexpr int kPauseMs = 120;
    static constexpr int kGiveUpMs = 5000;
    static constexpr int kBurstLines = 100;

    PaintSampler(PaintClock& clock, shell::MainWindow& window, ActivityLog& log)
        : clock_(clock), window_(window), log_(log) {
        clock_.onFrame = [this](PaintTime end, const std::vector<QWidget*>& painted) {
            frame(end, painted);
        };
        pause_.setSingleShot(true);
        QObject::connect(&pause_, &QTimer::timeout, [this] { next(); });
    }
    ~PaintSampler() { clock_.onFrame = nullptr; }

    void start() {
        samples_ = {};
        largest_ = {};
        missed_ = 0;
        going_ = true;
        pause_.start(kPauseMs);
    }
    // A step under way is dropped, its input too: what ends the phase (a modal window) may
    // have held it. The collection page is left in sight for the phases after.
    void stop() {
        going_ = false;
        pending_ = false;
        pause_.stop();
        QCoreApplication::removePostedEvents(window_.headerBar());
        window_.headerBar()->choose(4);
    }
    int rounds() const { return step_ / kSteps; }
    int missed() const { return missed_; }
    void print(const char* phase) const {
        static const char* const kNames[kKinds] = {"page switch", "list scroll", "log burst"};
        for (int kind = 0; kind < kKinds; ++kind) {
            std::vector<double> sorted = samples_[kind];
            std::sort(sorted.begin(), sorted.end());
            if (sorted.empty()) {
                continue;
            }
            std::printf(
                "%-7s click to painted, %-11s median %5.1f ms, 90th percentile %5.1f ms, largest"
                " %5.1f ms (%zu inputs)%s\n",
                kind == 0 ? phase : "", kNames[kind], sorted[sorted.size() / 2],
                sorted[sorted.size() * 9 / 10], sorted.back(), sorted.size(),
                kind == LogBurst ? "  (log lines are shown every 50 ms)" : "  (goal: <= 50 ms)");
            largest_[kind].print("          the UI thread in the largest: ");
        }
        if (missed_ > 0) {
            std::printf("        %d inputs were not painted within %d ms\n", missed_, kGiveUpMs);
        }
    }

  private:
    static constexpr int kSteps = 6;

    shell::CollectionPage* page() const { return window_.collectionPage(); }
    QTableView* list() const { return page()->findChild<QTableView*>("itemListView"); }

    void next() {
        if (!going_) {
            return;
        }
        const int step = step_ % kSteps;
        begin_ = std::chrono::steady_clock::now();
        beginTimes_ = ThreadTimes::now();
        pending_ = true;
        if (step == 0 || step == 1) {
            kind_ = PageSwitch;
            const shell::Page to = step == 0 ? shell::Page::Settings : shell::Page::Collection;
            target_ = window_.pages()->widget(static_cast<int>(to));
            shows_ = [this, to] { return window_.currentPage() == to; };
            clickEntry(step == 0 ? 5 : 4);
        } else if (step < 5) {
            kind_ = ListScroll;
            target_ = list()->viewport();
            const int from = list()->verticalScrollBar()->value();
            shows_ = [this, from] { return list()->verticalScrollBar()->value() != from; };
            wheel(step == 4 ? 120 : -120);
        } else {
            kind_ = LogBurst;
            target_ = page()->logView()->viewport();
            const QString last =
                QStringLiteral("paint probe %1 line %2").arg(step_).arg(kBurstLines);
            shows_ = [this, last] { return keeps(last); };
            for (int line = 1; line <= kBurstLines; ++line) {
                log_.appendTimed("paint probe " + std::to_string(step_) + " line " +
                                 std::to_string(line));
            }
        }
        QTimer::singleShot(kGiveUpMs, &context_, [this, step = step_] {
            if (pending_ && step == step_) {
                ++missed_;
                done();
            }
        });
    }

    void frame(PaintTime end, const std::vector<QWidget*>& painted) {
        if (!pending_) {
            return;
        }
        const bool targetPainted = std::any_of(painted.begin(), painted.end(), [this](QWidget* w) {
            return w == target_ || target_->isAncestorOf(w);
        });
        if (targetPainted && shows_()) {
            const SpanSplit split =
                SpanSplit::between(begin_, end, beginTimes_, ThreadTimes::now());
            samples_[kind_].push_back(split.ms);
            if (split.ms >= largest_[kind_].ms) {
                largest_[kind_] = split;
            }
            done();
        }
    }

    void done() {
        pending_ = false;
        ++step_;
        if (going_) {
            pause_.start(kPauseMs);
        }
    }

    void clickEntry(int number) {
        QWidget* bar = window_.headerBar();
        const QPointF at = shell::HeaderBar::entryRect(number).center();
        const QPointF global = bar->mapToGlobal(at);
        for (QEvent::Type type :
             {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const bool down = type == QEvent::MouseButtonPress;
            QCoreApplication::postEvent(
                bar, new QMouseEvent(type, at, global,
                                     type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                     down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
        }
    }

    void wheel(int angle) {
        QWidget* viewport = list()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QCoreApplication::postEvent(
            viewport, new QWheelEvent(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle),
                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
    }

    bool keeps(const QString& line) const {
        const shell::ActivityLogView* view = page()->logView();
        const std::size_t count = view->lineCount();
        for (std::size_t i = count; i > 0 && i + 2000 > count; --i) {
            if (view->lineText(i - 1).endsWith(line)) {
                return true;
            }
        }
        return false;
    }

    PaintClock& clock_;
    shell::MainWindow& window_;
    ActivityLog& log_;
    QTimer pause_;
    QObject context_;
    bool going_ = false;
    bool pending_ = false;
    int step_ = 0;
    int missed_ = 0;
    Kind kind_ = PageSwitch;
    QWidget* target_ = nullptr;
    std::function<bool()> shows_;
    PaintTime begin_;
    ThreadTimes beginTimes_;
    std::array<std::vector<double>, kKinds> samples_;
    std::array<SpanSplit, kKinds> largest_;
};

}  // namespace quill::bench
