#pragma once
// The user's settings: the values of the settings page, which a run reads at the moment it
// needs them, and the applied failure mode, which changes only when the settings are saved or
// loaded. Every read and write is one whole value under the lock, so a worker never sees a
// text half written while the page is being edited.

#include <array>
#include <mutex>
#include <string>

#include "settings/output_version.h"
#include "web/proxy_choice.h"

namespace quill {

enum class PictureFailureMode { Unset = 0, Keep = 1, Delete = 2, RetryThenDelete = 3 };

// Where the CSV file's description references send Taobao Assistant for the pictures.
enum class ReferenceStyle {
    ThisComputer = 0,   // "file://" and the path here
    Wine = 1,           // Wine's drive Z: for the root of this computer
    WindowsFolder = 2,  // the Windows folder the CSV file will be carried to
};

// Where "价格调整" moves a price up to: its last digits, in the order of the "尾数" list.
enum class PriceTail {
    None = 0,
    Whole = 1,       // a whole yuan
    Nine = 2,        // .9
    NinetyNine = 3,  // .99
};

struct ReplacementPair {
    std::string from;
    std::string to;
};

// The user's settings as last loaded or edited, plus the applied value. Texts are GBK.
struct OptionsValues {
    bool downloadDescriptionPictures = false;
    bool taobaoSpaceOnly = false;
    // The pending value is the settings page's, saved or not; the applied one below follows it
    // when the settings are saved or loaded.
    PictureFailureMode pendingFailureMode = PictureFailureMode::Unset;
    bool adjustPrice = false;
    std::string pricePercent;  // the page's defaults are the settings table's (options_table.h)
    std::string priceDecimals;
    std::string priceAmount;  // yuan added after the percent; empty adds nothing
    PriceTail priceTail = PriceTail::None;
    bool overrideStock = false;
    std::string stockValue;
    std::array<ReplacementPair, 3> replacements;
    // The page's choice, saved or not: a run takes it at its start, header and rows alike.
    OutputVersion outputVersion = OutputVersion::Assistant5;
    // Taken by a run at its start.
    ReferenceStyle referenceStyle = ReferenceStyle::ThisComputer;
    std::string referenceFolder;  // the Windows folder, as typed
    // Chosen on the page or read from options.ini; until then the place follows the CSV file
    // (picture_place_default.h).
    bool referencePlaceChosen = false;
    // "网络代理" as the page shows it; the session puts it in force when it is saved or loaded.
    ProxyChoice proxy;

    PictureFailureMode pictureFailureMode = PictureFailureMode::Unset;  // applied
};

class Options {
  public:
    // The page as it stands before options.ini is read: the settings table's form defaults.
    Options();

    OptionsValues snapshot() const;
    void replace(const OptionsValues& values);

    // Applies one change under the lock: options.update([](OptionsValues& v) { ... });
    template <typename Change>
    void update(Change&& change) {
        std::lock_guard lock(mutex_);
        change(values_);
    }

    // Reads one field under the lock: options.read(&OptionsValues::stockValue).
    template <typename Field>
    Field read(Field OptionsValues::*field) const {
        std::lock_guard lock(mutex_);
        return values_.*field;
    }

  private:
    mutable std::mutex mutex_;
    OptionsValues values_;
};

}  // namespace quill
