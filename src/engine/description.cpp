/*
 * Turns an item's raw description into text for a quoted CSV field and, on request, moves its
 * pictures to local files. processDescription cleans the text and applies the user's replacements,
 * then runs two picture passes: one for IMG tags, one for background attributes. A pass collects
 * addresses and announces their downloads, then fetches the pictures one by one and swaps
 * addresses for local references. Both passes edit the same record.desc, so the second searches
 * the text that the first left.
 */
#include "engine/description.h"

#include <vector>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/md5_text.h"
#include "common/percent_encoding.h"
#include "common/picture_type.h"
#include "common/portable_name.h"
#include "engine/item_folder.h"
#include "engine/picture_file.h"
#include "engine/replacements.h"

namespace quill {
namespace {

constexpr std::string_view kPicturePattern1 = "<IMG .*?\"http://(.*?)\".*?>";
constexpr std::string_view kPicturePattern2 = "background=\"\"http://(.*?)\"\"";
constexpr std::string_view kCharacterPattern = "([\\u4e00-\\u9fa5])";

// Handles the pictures of one pattern. It keeps references to the context, the record and the
// folder name, so these must outlive it. find has to run before download, which works through the
// addresses that find stored.
class PicturePass {
  public:
    PicturePass(const ItemContext& ctx, ItemRecord& record, const std::string& folderName,
                bool backgroundPass)
        : ctx_(ctx),
          record_(record),
          folderName_(folderName),
          backgroundPass_(backgroundPass),
          itemFolder_(ctx.pictureFolder + "/" + folderName) {}

    void run(std::string_view pattern) {
        find(pattern);
        download();
    }

    // Takes the pattern's picture addresses from the description as it is now and announces
    // the downloads they need.
    void find(std::string_view pattern) {
        ctx_.pictureMatcher.create(pattern);
        const int m = ctx_.pictureMatcher.execute(record_.desc);
        if (ctx_.pictureMatcher.cutShort()) {
            // A search cut short is only reported: the matches it did find are still used.
            ctx_.logTimed(lineStart("  第:"_gbk) +
                          " 个宝贝 描述太大或太复杂，没有查完：描述中的图片可能不全\r\n"_gbk);
        }
        // The matches are taken once; the description changes while they are worked off.
        for (int i = 1; i <= m; ++i) {
            addresses_.push_back(ctx_.pictureMatcher.subMatch(i, 1));
            expect(addresses_.back());
        }
    }

    void download() {
        const std::size_t m = addresses_.size();
        if (m == 0) {
            return;
        }
        // A folder is a write like any other: none appears for a stopped run.
        if (!ctx_.gate.checkpoint() || !ctx_.gate.output([&] { createFolder(itemFolder_); })) {
            return;
        }
        // The stop is checked before each picture, so the addresses not yet reached stay as they
        // were.
        for (std::size_t i = 1; i <= m && !ctx_.gate.stopped(); ++i) {
            count_ = std::to_string(i) + "/" + std::to_string(m);
            picture(addresses_[i - 1]);
        }
    }

  private:
    std::string lineStart(std::string_view middle) const {
        return " 线程："_gbk + std::to_string(ctx_.worker) + std::string(middle) + ctx_.position();
    }

    // The downloads picture(u) will make first, announced ahead.
    void expect(const std::string& u) {
        // The address in the text is still HTML-escaped: a?x=1&amp;y=2 is requested as a?x=1&y=2.
        const std::string a = "http://" + replaceAll(u, "amp;", "");
        // These branches mirror the first downloads in picture(). A change to one needs the same
        // change in the other, or the announcements no longer match what is fetched.
        if (ctx_.options.taobaoSpaceOnly) {
            if (gbkContains(u, "taobao")) {
                ctx_.expectPicture(a);
            }
            return;
        }
        ctx_.expectPicture(a);
        if (const std::string encoded = contentAddress(u); !encoded.empty()) {
            ctx_.expectPicture(encoded);
        }
    }

    std::string download(const std::string& address) const {
        return downloadPicture(ctx_, address);
    }

    void rewrite(const std::string& u, const std::string& file) {
        // Stands in when the context brings no references of its own. It is a named local because
        // the reference below may be bound to it.
        const PictureReferences here(ctx_.pictureFolder);
        const PictureReferences& references = ctx_.references ? *ctx_.references : here;
        // HTML-escaped, the reference holds no quote that the field would need doubled.
        record_.desc = replaceAll(record_.desc, "http://" + u, references(folderName_, file),
                                  Case::IgnoreAscii);
    }

    void removeAddress(const std::string& u) {
        // Only the address goes; the tag and its quotes stay.
        record_.desc = replaceAll(record_.desc, "http://" + u, "", Case::IgnoreAscii);
    }

    // The address with its Chinese characters sent as percent-encoded GBK.
    std::string contentAddress(const std::string& u) const {
        // Each match is one Chinese character: 中 becomes %D6%D0 wherever it occurs, and a repeated
        // character's later turn finds nothing left to replace. An empty result tells the caller
        // that the plain address will do.
        ctx_.characterMatcher.create(kCharacterPattern);
        const int matches = ctx_.characterMatcher.execute(u);
        if (matches <= 0) {
            return {};
        }
        std::string encoded = u;
        for (int k = 1; k <= matches; ++k) {
            const std::string character = ctx_.characterMatcher.subMatch(k, 1);
            encoded = replaceAll(encoded, character, percentEncodeGbk(character));
        }
        return "http://" + encoded;
    }

    // Fetches one picture and points the description at the stored copy. The file is named after
    // the MD5 text of the address as it stands in the description, with a type taken from the
    // downloaded bytes, so a repeated address leads to the same base name.
    void picture(const std::string& u) {
        const std::string a = "http://" + replaceAll(u, "amp;", "");
        const std::string name = md5Text(u, Md5Form::Short);
        if (ctx_.options.taobaoSpaceOnly) {
            if (!gbkContains(u, "taobao")) {
                ctx_.logTimed(lineStart("  正在下载第:"_gbk) + " 个宝贝 描述图片 "_gbk + count_ +
                              "  非淘宝空间图片 已跳过\r\n"_gbk);
                // Returns before any rewrite, so the description keeps the remote address.
                return;
            }
            ctx_.logTimed(lineStart("  正在下载第:"_gbk) + " 个宝贝 描述图片 "_gbk + count_ +
                          "\r\n");
            // The type download and the content download fetch the same address: one serves.
            const std::string content = download(a);
            const std::string file = portableName(name + "." + pictureType(content));
            rewrite(u, file);
            writePictureFile(ctx_, itemFolder_ + "/" + file, content);
            return;
        }
        ctx_.logTimed(lineStart("  正在下载第:"_gbk) + " 个宝贝 描述图片 "_gbk + count_ + "\r\n");
        const std::string typeBytes = download(a);
        const std::string file = portableName(name + "." + pictureType(typeBytes));
        const std::string encoded = contentAddress(u);
        // Without Chinese characters in the address, the bytes that gave the type are also the
        // content, and one download is enough.
        std::string content = encoded.empty() ? typeBytes : download(encoded);
        if (!content.empty()) {
            rewrite(u, file);
            writePictureFile(ctx_, itemFolder_ + "/" + file, content);
            return;
        }
        switch (ctx_.options.pictureFailureMode) {
            case PictureFailureMode::Delete:
                removeAddress(u);
                ctx_.logTimed(lineStart("  第:"_gbk) + " 个宝贝 描述图片 字节集为0 已经删除 "_gbk +
                              count_ + "\r\n");
                break;
            case PictureFailureMode::RetryThenDelete:
                ctx_.logTimed(lineStart("  第:"_gbk) +
                              " 个宝贝 描述图片 字节集为0 正在重新下载 "_gbk + count_ + "\r\n");
                // One more try, at the address the content was asked from; a second empty answer
                // removes the address.
                content = download(encoded.empty() ? a : encoded);
                if (!content.empty()) {
                    rewrite(u, file);
                    writePictureFile(ctx_, itemFolder_ + "/" + file, content);
                    break;
                }
                removeAddress(u);
                if (backgroundPass_) {
                    ctx_.logTimed(lineStart("  第:"_gbk) +
                                  " 个宝贝 描述图片 字节集为0 重新下载失败===已经删除图片 "_gbk +
                                  count_ + "\r\n");
                }
                break;
            // The remote address stays in the description.
            case PictureFailureMode::Keep:
            case PictureFailureMode::Unset:
                break;
        }
    }

    const ItemContext& ctx_;
    ItemRecord& record_;
    const std::string& folderName_;
    bool backgroundPass_;
    std::string itemFolder_;
    std::vector<std::string> addresses_;
    std::string count_;  // "i/m"
};

}  // namespace

std::string cleanDescription(std::string_view desc) {
    // Raw quotes are doubled before &quot; is turned into a pair; the other order would double
    // that pair again into four. quotedAsIs and the background pattern rely on the doubled form.
    std::string text = replaceAll(desc, "\"", "\"\"");
    text = replaceAll(text, "&quot;", "\"\"");
    text = replaceAll(text, ",", "，"_gbk);
    text = replaceAll(text, "&lt;", "<");
    text = replaceAll(text, "&gt;", ">");
    text = replaceAll(text, "&amp;nbsp;", " ");
    // Only the CR LF pair is removed; a lone CR or LF stays, which a quoted field can hold.
    return replaceAll(text, "\r\n", "");
}

std::string percentEncodeGbk(std::string_view text) {
    return percentEncoded(text, [](unsigned char) { return true; });
}

// When pictures are wanted, record.title and record.itemId must be filled in before the call,
// since they name the picture folder.
void processDescription(const ItemContext& ctx, ItemRecord& record,
                        const std::function<void()>& announceOthers) {
    const std::string n = std::to_string(ctx.worker);
    ctx.logTimed("线程："_gbk + n + "  开始获取 第："_gbk + ctx.position() +
                 "  个宝贝   描述信息！\r\n"_gbk);
    // The replacements work on cleaned text, with its quotes already doubled, and run before the
    // picture search, so a picture address they bring in can be found too.
    record.desc = applyReplacementsToDescription(
        cleanDescription(ctx.xml.textAt("item_get_response/item/desc")), ctx.options);
    ctx.logTimed("线程："_gbk + n + "  成功获取 第："_gbk + ctx.position() +
                 "  个宝贝   描述信息！\r\n"_gbk);
    const auto announced = [&] {
        // Calling an empty std::function would throw.
        if (announceOthers) {
            announceOthers();
        }
    };
    if (!ctx.options.downloadDescriptionPictures) {
        announced();
        return;
    }
    const std::string folderName = itemFolderName(record.title, record.itemId);
    PicturePass first(ctx, record, folderName, false);
    first.find(kPicturePattern1);
    announced();
    first.download();
    // Runs after the first pass has finished its downloads, so its own addresses are announced
    // only now.
    PicturePass(ctx, record, folderName, true).run(kPicturePattern2);
}

}  // namespace quill
