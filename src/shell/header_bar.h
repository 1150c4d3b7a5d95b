#pragma once
// The navigation strip across the top of the main window: picture entries drawn on the
// bar's base colour, one of them selected. Choosing an entry (on the button's release)
// emits entryChosen, unless the entry was already selected.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

#include "shell/skin.h"

namespace quill::shell {

class HeaderBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kEntryWidth = 65;
    static constexpr int kEntryHeight = 58;
    static constexpr int kStripWidth = 736;
    static constexpr int kStripHeight = 64;
    static constexpr double kTolerance = 0.0000001;
    static const QColor kBaseColour;     // 179, 71, 24
    static const QColor kCaptionColour;  // white

    explicit HeaderBar(QWidget* parent = nullptr);

    // Appends an entry; the first one added starts selected.
    void addEntry(const QPixmap& picture, const QString& caption, const QString& tooltip = {});
    // Draws a separator line after entry `afterEntry`.
    void addSeparator(int afterEntry);

    int entryCount() const { return static_cast<int>(entries_.size()); }
    QString caption(int number) const;
    // Entry i spans (i − 1) × 65 + i × 5 to that plus 65, numbered from 1.
    static QRectF entryRect(int number);
    // The entry under x, 0 for none: strictly inside an entry's left and right edges. The
    // y coordinate does not matter.
    int entryAt(double x) const;

    int selectedEntry() const { return selected_; }
    // The bar's base colour follows the window's colours.
    void setAdjustment(const SkinAdjustment& adjustment);
    QColor baseColour() const;
    int hoveredEntry() const { return hovered_; }
    int pressedEntry() const { return pressed_; }

    // The whole bar is painted again (the window was activated or lost the focus).
    void redrawCompletely();
    // Chooses an entry as a release over it would.
    void choose(int number);
    // Marks an entry selected without choosing it: nothing is emitted.
    void select(int number);

  signals:
    void entryChosen(int number);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    SkinAdjustment adjustment_ = kStartUpAdjustment;
    struct Entry {
        QPixmap picture;
        QString caption;
        QString tooltip;
    };
    void setHovered(int number);
    void updateEntry(int number);

    std::vector<Entry> entries_;
    std::vector<int> separators_;
    int selected_ = 0;
    int hovered_ = 0;
    int pressed_ = 0;
};

}  // namespace quill::shell
