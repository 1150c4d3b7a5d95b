#include "engine/journal_expectation.h"

#include <thread>
#include <unordered_set>

#include "common/md5_text.h"
#include "engine/picture_reference.h"
#include "engine/row_settings.h"
#include "settings/output_version.h"

namespace quill {
namespace {

// An item listed twice is copied once, at its first row: one CSV file never holds a `num_id`
// twice.
class ItemsOfRows {
  public:
    void add(const ItemListRow& row) {
        ++rows_;
        if (!seen_.insert(row.itemId).second) {
            ++items_.repeats;
            return;
        }
        items_.journal.itemIds.push_back(row.itemId);
        items_.positions.push_back(rows_);
    }
    RunItems finish(const OptionsValues& options, const OutputTarget& target) {
        items_.journal.runKey = journalRunKey(options, target);
        items_.journal.version = options.outputVersion;
        items_.journal.settings = rowSettingsOf(options, target.pictureFolder);
        return std::move(items_);
    }

  private:
    RunItems items_;
    std::unordered_set<std::string> seen_;
    int rows_ = 0;
};

// Rows read under the list's lock at once: a few milliseconds each step at most.
constexpr std::size_t kRowsPerStep = 5000;

}  // namespace

std::string journalRunKey(const OptionsValues& options, const OutputTarget& target) {
    return md5Text(PictureReferences{options, target.pictureFolder}.prefix());
}

RunItems runItemsOf(const std::vector<ItemListRow>& rows, const OptionsValues& options,
                    const OutputTarget& target) {
    ItemsOfRows items;
    for (const ItemListRow& row : rows) {
        items.add(row);
    }
    return items.finish(options, target);
}

RunItems runItemsOf(const ItemList& list, std::size_t count, const OptionsValues& options,
                    const OutputTarget& target) {
    ItemsOfRows items;
    if (list.visitFirstInSteps(
            count, kRowsPerStep, [&](const ItemListRow& row) { items.add(row); },
            [] { std::this_thread::yield(); })) {
        return items.finish(options, target);
    }
    // Not held after all: read in one step what is there.
    return list.withRows([&](const std::vector<ItemListRow>& rows) {
        const std::vector<ItemListRow> first(
            rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(count, rows.size())));
        return runItemsOf(first, options, target);
    });
}

}  // namespace quill
