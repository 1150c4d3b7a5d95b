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

class Skin {
  public:
    // Puts the sheet under this adjustment on the whole application.
    void apply(const SkinAdjustment& adjustment);
    SkinAdjustment applied() const { return applied_; }

  private:
    SkinAdjustment applied_;
};

}  // namespace quill::shell
