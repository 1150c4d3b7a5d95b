// The steps of one item: fetch, fields, description, pictures, then its row or its failure.

#include "common/gbk_literal.h"
#include "common/time_text.h"
#include "engine/description.h"
#include "engine/item_fetch.h"
#include "engine/item_fields.h"
#include "engine/main_pictures.h"
#include "engine/picture_file.h"
#include "engine/run.h"

namespace quill {

void Run::processItem(int n, int r, XmlDocument& xml, RegexMatcher& pictures,
                      RegexMatcher& characters, ConnectionCache* connections) {
    const std::string& itemId = plan_.journal.itemIds[static_cast<std::size_t>(r - 1)];
    // The plan holds the item's row in its place; checked all the same, since its name goes
    // into the log and the failed list.
    std::optional<ItemListRow> row = env_.itemList.rowAt(
        static_cast<std::size_t>(plan_.positions[static_cast<std::size_t>(r - 1)] - 1));
    if (row && row->itemId != itemId) {
        row.reset();
    }
    log(timeText() + "线程："_gbk + std::to_string(n) + "  开始下载 第："_gbk + position(r) +
        " 个宝贝:"_gbk + (row ? row->name : std::string()) + "\r\n");

    ItemFailures failures;
    // Declared before the context that points at it; whatever it still runs ends with the item.
    PictureDownloads downloads(gate_, connections, env_.network.picturesAtOnce);
    ItemContext ctx{n,
                    r,
                    plan_.total(),
                    gate_,
                    env_.log,
                    plan_.options,
                    env_.endpoints,
                    plan_.target.pictureFolder,
                    xml,
                    pictures,
                    characters,
                    &failures,
                    env_.retryWaits,
                    &notices_,
                    &references_,
                    connections,
                    &downloads};
    ItemRecord record;
    PictureNamer namer;
    if (std::optional<ItemFailure> failure =
            fetchItem(ctx, env_.credentials, itemId, env_.busyWait)) {
        if (failure->cause == FailureCause::CallLimitSpent) {
            stopForCallLimit();  // the item is neither copied nor failed: tomorrow's
            return;
        }
        failures.push_back(std::move(*failure));
    }
    // An item the price rule refuses is not listed: none of its pictures is fetched.
    std::optional<ItemFailure> priceRefused = readItemFields(ctx, itemId, record);
    if (priceRefused && failures.empty()) {
        failures.push_back(std::move(*priceRefused));
    } else {
        processDescription(ctx, record, [&] { expectMainAndPropertyPictures(ctx); });
        downloadMainPictures(ctx, record, namer);
        downloadPropertyPictures(ctx, record, namer);
    }
    if (failures.empty() && record.title.empty()) {
        failures.push_back({FailureCause::NoTitle, "淘宝接口"_gbk, {}});
    }
    if (gate_.stopped()) {
        return;  // a stopped item is neither copied nor failed
    }
    if (failures.empty()) {
        appendCsvRow(r, row, record, failures);
    } else {
        recordFailure(r, row);
    }
    log(timeText() + " 线程："_gbk + std::to_string(n) + " 第："_gbk + position(r) +
        " 个宝贝 下载完成！\r\n"_gbk);
    for (const ItemFailure& failure : failures) {
        log(failureReasonLine(failure, position(r)));
    }
    // Counted already, with its row or its failure: a stop in between keeps the count whole.
    gate_.output([&] { listener_.runEvent(RunProgress{itemsDone_.load(), plan_.total()}); });
    if (const std::optional<ItemFailure> cause = failingStart_.itemEnded(failures)) {
        stopForFailingConnection(*cause);
    }
}

}  // namespace quill
