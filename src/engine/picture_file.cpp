/*
 * Fetches a picture from its address, stores it under a GBK path, and makes up file names for an
 * item's pictures. storePicture runs the whole way: downloadPicture brings the bytes, the outcome
 * is judged, and writePictureFile puts them on disk. Faults go to ctx.fail, while a stopped run
 * counts as success and reports nothing. No folder is created on this way, so the caller has to
 * see to that first.
 */
#include "engine/picture_file.h"

#include <sys/stat.h>
#include <cerrno>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/gbk_literal.h"
#include "common/md5_text.h"
#include "common/native_path.h"
#include "common/picture_type.h"
#include "common/time_text.h"
#include "web/url_read.h"

namespace quill {

void createFolder(std::string_view gbkFolder) {
    ::mkdir(nativePath(gbkFolder).c_str(), 0777);
}

bool createFolderWithParents(std::string_view gbkFolder) {
    const std::filesystem::path path(nativePath(gbkFolder));
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // Asked afresh because create_directories also returns false for a folder that was there
    // already.
    return std::filesystem::is_directory(path, error);
}

bool writePictureFile(const ItemContext& ctx, std::string_view gbkFile, std::string_view bytes) {
    if (!ctx.gate.checkpoint()) {
        return true;
    }
    bool written = true;
    bool noRoom = false;
    ctx.gate.output([&] {
        const std::string path = nativePath(gbkFile);
        // Cleared so that the ENOSPC or EDQUOT tested below cannot be left over from an earlier
        // call.
        errno = 0;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a write that fails only at that point still shows in the
        // test of the stream.
        out.close();
        if (!out) {
            written = false;
            noRoom = errno == ENOSPC || errno == EDQUOT;
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    });
    if (!written) {
        // A full disk fails every picture after it: the seller must hear that it is full.
        ctx.fail({FailureCause::PictureUnwritable, "图片"_gbk,
                  std::string(gbkFile) + (noRoom ? "（磁盘已满）"_gbk : std::string())});
    }
    return written;
}

std::string downloadPicture(const ItemContext& ctx, const std::string& address,
                            TransferOutcome* outcome, bool* page) {
    std::string bytes;
    TransferOutcome ended;
    bool webPage = false;
    // withRetries deals with faults of the transfer, this loop with a web page as the answer. With
    // three waits the loop asks again at most three times, so withRetries runs up to four times.
    for (std::size_t pageTries = 0;; ++pageTries) {
        ended = withRetries(ctx.gate, ctx.retryWaits, [&] {
            // Stays Stopped when the checkpoint refuses, and then no read is started.
            TransferOutcome attempt{TransferEnd::Stopped, 0, {}, {}};
            if (ctx.gate.checkpoint()) {
                bytes = ctx.downloads != nullptr
                            ? ctx.downloads->read(address, attempt)
                            : urlRead(address, ctx.gate.stopToken(), &attempt, ctx.connections);
            }
            return attempt;
        });
        // A login or verification page in the picture's place may give way to the picture.
        webPage = ended.answered() && ended.httpStatus < 400 && isWebPage(bytes);
        if (!webPage || pageTries == ctx.retryWaits.size() ||
            !ctx.gate.sleepFor(ctx.retryWaits[pageTries])) {
            break;
        }
    }
    if (webPage) {
        bytes.clear();
    }
    if (outcome != nullptr) {
        *outcome = ended;
    }
    if (page != nullptr) {
        *page = webPage;
    }
    return bytes;
}

bool storePicture(const ItemContext& ctx, const std::string& address, std::string_view gbkFile) {
    TransferOutcome outcome;
    bool page = false;
    const std::string bytes = downloadPicture(ctx, address, &outcome, &page);
    // Tested before the outcome, or a transfer cut off by the stop would be reported as a failed
    // picture.
    if (ctx.gate.stopped()) {
        return true;
    }
    const std::string subject = "图片 "_gbk + shortAddress(address);
    if (!outcome.answered() || outcome.httpStatus >= 400) {
        ctx.fail(transferFailure(outcome, subject));
        return false;
    }
    // Has to come before the test for empty bytes, since downloadPicture clears the bytes of a
    // page.
    if (page) {
        ctx.fail({FailureCause::PictureIsPage, subject, {}});
        return false;
    }
    if (bytes.empty()) {
        ctx.fail({FailureCause::PictureEmpty, subject, {}});
        return false;
    }
    return writePictureFile(ctx, gbkFile, bytes);
}

std::string PictureNamer::next(std::string_view title, std::string_view itemId) {
    std::string stamp = unixTimeText(TimeUnit::Milliseconds);
    // A clock that never moves (a test's) must not hang the worker: give up after a second.
    for (int tries = 0; stamp == lastStamp_ && tries < 1000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stamp = unixTimeText(TimeUnit::Milliseconds);
    }
    lastStamp_ = stamp;
    // Title and id are the same for every picture of an item, so the stamp alone tells the names
    // apart.
    std::string text = stamp;
    text += title;
    text += itemId;
    return md5Text(text);
}

}  // namespace quill
