#pragma once
// The program's look: a style sheet in the header bar's colours, shifted in hue, saturation
// and brightness by the colour sliders. The sheet's colours are written as they look under
// the start-up adjustment (180, −14, 10); any other adjustment moves them from there.

#include <QColor>
#include <QString>

namespace quill::shell {

struct SkinAdjustment {
    int hue = 0;         // degrees, −181 to 180
    int saturation = 0;  // −101 to 100
    int brightness = 0;  // −101 to 100
    bool operator==(const SkinAdjustment&) const = default;
};

inline constexpr SkinAdjustment kStartUpAdjustment{180, -14, 10};

// A colour of the sheet under an adjustment.
QColor adjustedColour(const QColor& asAtStartUp, const SkinAdjustment& adjustment);

// The whole style sheet under an adjustment.
QString skinStyleSheet(const SkinAdjustment& adjustment);

// The contrast ratio of two colours as WCAG 2 defines it: 1 (none) to 21.
double contrastRatio(const QColor& a, const QColor& b);

// Text and its background keep at least this contrast under any slider positions.
inline constexpr double kReadableContrast = 4.5;

// The adjustment the colours are drawn with: the wanted one, or, where that would leave a
// text and its background below kReadableContrast, the nearest one on the way back to the
// start-up adjustment that keeps every text readable.
SkinAdjustment readableAdjustment(const SkinAdjustment& wanted);

class Skin {
  public:
    // Puts the sheet on the whole application, under the readable form of the adjustment.
    void apply(const SkinAdjustment& adjustment);
    // The sliders' adjustment, as asked for.
    SkinAdjustment applied() const { return applied_; }
    // What the colours are drawn with (the header bar and banner follow it too).
    SkinAdjustment drawn() const { return drawn_; }

  private:
    SkinAdjustment applied_;
    SkinAdjustment drawn_;
};

}  // namespace quill::shell
