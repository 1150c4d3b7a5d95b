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

void Run::processItem(int worker, int item, WorkerTools& tools) {
    const std::string& itemId = plan_.journal.itemIds[static_cast<std::size_t>(item - 1)];
    // The plan holds the item's row in its place; checked all the same, since its name goes
    // into the log and the failed list.
    std::optional<ItemListRow> row = env_.itemList.rowAt(
        static_cast<std::size_t>(plan_.positions[static_cast<std::size_t>(item - 1)] - 1));
    if (row && row->itemId != itemId) {
        row.reset();
    }
    log(timeText() + "线程："_gbk + std::to_string(worker) + "  开始下载 第："_gbk +
        position(item) + " 个宝贝:"_gbk + (row ? row->name : std::string()) + "\r\n");

    ItemFailures failures;
    ConnectionCache* connections = tools.connections ? &*tools.connections : nullptr;
    // Declared before the context that points at it; whatever it still runs ends with the item.
    PictureDownloads downloads(gate_, connections, env_.network.picturesAtOnce);
    const ItemContext ctx{
        .worker = worker,
        .row = item,
        .total = plan_.total(),
        .gate = gate_,
        .log = env_.log,
        .options = plan_.options,
        .endpoints = env_.endpoints,
        .pictureFolder = plan_.target.pictureFolder,
        .xml = tools.xml,
        .pictureMatcher = tools.pictureMatcher,
        .characterMatcher = tools.characterMatcher,
        .failures = &failures,
        .retryWaits = env_.retryWaits,
        .notices = &notices_,
        .references = &references_,
        .connections = connections,
        .downloads = &downloads,
    };
    ItemRecord record;
    PictureNamer namer;
    if (std::optional<ItemFailure> failure = fetchAnswer(ctx, tools)) {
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
        processDescription(ctx, record, [&] {
            expectMainAndPropertyPictures(ctx);
            callNextAhead(ctx, tools);
        });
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
        appendCsvRow(item, row, record, failures);
    } else {
        recordFailure(item, row);
    }
    log(timeText() + " 线程："_gbk + std::to_string(worker) + " 第："_gbk + position(item) +
        " 个宝贝 下载完成！\r\n"_gbk);
    for (const ItemFailure& failure : failures) {
        log(failureReasonLine(failure, position(item)));
    }
    // Counted already, with its row or its failure: a stop in between keeps the count whole.
    gate_.output([&] { listener_.runEvent(RunProgress{itemsDone_.load(), plan_.total()}); });
    if (const std::optional<ItemFailure> cause = failingStart_.itemEnded(failures)) {
        stopForFailingConnection(*cause);
    }
}

std::optional<ItemFailure> Run::fetchAnswer(const ItemContext& ctx, WorkerTools& tools) {
    if (tools.ahead.item() == ctx.row) {
        return tools.ahead.take(tools.xml);
    }
    const std::string& itemId = plan_.journal.itemIds[static_cast<std::size_t>(ctx.row - 1)];
    return fetchItem(ctx, env_.credentials, itemId, env_.busyWait);
}

void Run::callNextAhead(const ItemContext& ctx, WorkerTools& tools) {
    // Only an item this worker will go on to: none after a stop, and one at a time, so the
    // calls of a run are the items it copies.
    if (gate_.stopped() || tools.ahead.item() != 0) {
        return;
    }
    const int next = takeNextItem();
    if (next == 0) {
        return;
    }
    tools.ahead.start(ctx, next, plan_.journal.itemIds[static_cast<std::size_t>(next - 1)],
                      env_.credentials, env_.busyWait);
}

}  // namespace quill
