#include "engine/journal_expectation.h"

#include <thread>

#include "common/md5_text.h"
#include "engine/picture_reference.h"

namespace quill {
namespace {

// The journal belongs to the list, the version and where the references send Taobao
// Assistant: rows referring elsewhere would break in the same file.
class ExpectationOfRows {
  public:
    void add(const ItemListRow& row) {
        digest_.add(row);
        itemIds_.push_back(row.itemId);
    }
    JournalExpectation finish(const OptionsValues& options, const OutputTarget& target) {
        const PictureReferences references{options, target.pictureFolder};
        return {md5Text(digest_.text() + '\x1d' + references.prefix()),
                versionNumber(outputVersionOf(options.pendingOutputVersion)), std::move(itemIds_)};
    }

  private:
    ListDigest digest_;
    std::vector<std::string> itemIds_;
};

// Rows read under the list's lock at once: a few milliseconds each step at most.
constexpr std::size_t kRowsPerStep = 5000;

}  // namespace

JournalExpectation journalExpectationOf(const std::vector<ItemListRow>& rows,
                                        const OptionsValues& options, const OutputTarget& target) {
    ExpectationOfRows expected;
    for (const ItemListRow& row : rows) {
        expected.add(row);
    }
    return expected.finish(options, target);
}

JournalExpectation journalExpectationOf(const std::vector<ItemListRow>& rows,
                                        const Options& options, const OutputTarget& target) {
    return journalExpectationOf(rows, options.snapshot(), target);
}

JournalExpectation journalExpectationOf(const ItemList& list, const Options& options,
                                        const OutputTarget& target) {
    const OptionsValues values = options.snapshot();
    for (int attempt = 0; attempt < 3; ++attempt) {
        ExpectationOfRows expected;
        if (list.visitInSteps(
                kRowsPerStep, [&](const ItemListRow& row) { expected.add(row); },
                [] { std::this_thread::yield(); })) {
            return expected.finish(values, target);
        }
    }
    // A list that keeps changing (a shop walk adding rows) is read in one step.
    return list.withRows([&](const std::vector<ItemListRow>& rows) {
        return journalExpectationOf(rows, values, target);
    });
}

JournalExpectation journalExpectationOf(const ItemList& list, std::size_t count,
                                        const OptionsValues& options, const OutputTarget& target) {
    ExpectationOfRows expected;
    if (list.visitFirstInSteps(
            count, kRowsPerStep, [&](const ItemListRow& row) { expected.add(row); },
            [] { std::this_thread::yield(); })) {
        return expected.finish(options, target);
    }
    // Not held after all: read in one step what is there.
    return list.withRows([&](const std::vector<ItemListRow>& rows) {
        const std::vector<ItemListRow> first(
            rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(count, rows.size())));
        return journalExpectationOf(first, options, target);
    });
}

}  // namespace quill
