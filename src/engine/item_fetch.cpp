#include "engine/item_fetch.h"

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "gateway/item_get.h"
#include "web/http_fetch.h"

namespace quill {
namespace {

void attempt(const ItemContext& ctx, const AppCredential& credential, const std::string& itemId) {
    const std::string address = itemGetAddress(itemId, credential.appKey, credential.appSecret,
                                               ctx.endpoints.gatewayAddress);
    std::string body;
    if (ctx.gate.checkpoint()) {
        HttpFetchOptions options;
        options.stop = ctx.gate.stopToken();
        body = httpFetch(address, options);
    }
    if (const std::size_t zero = body.find('\0'); zero != std::string::npos) {
        body.resize(zero);
    }
    ctx.xml.load(body);
}

}  // namespace

bool isItemError(const std::string& code, const std::string& subCode) {
    return code == "40" || code == "41" || gbkContains(subCode, "item-not-exist") ||
           gbkContains(subCode, "item-is-delete") || gbkContains(subCode, "ITEM_NOT_FOUND");
}

FetchOutcome fetchItem(const ItemContext& ctx, CredentialPool& pool, const std::string& itemId,
                       std::chrono::milliseconds busyWait) {
    const int size = pool.size();
    if (size == 0) {
        ctx.xml.load("");
        return FetchOutcome::Answered;
    }
    int k = pool.currentIndex();
    if (k < 1 || k > size) {
        k = 1;
    }
    attempt(ctx, pool.entry(k), itemId);
    for (;;) {
        const std::string message = ctx.xml.textAt("@1/msg");
        if (message.empty() || ctx.gate.stopped()) {
            break;
        }
        if (isItemError(ctx.xml.textAt("@1/code"), ctx.xml.textAt("@1/sub_code"))) {
            ctx.logTimed("  线程："_gbk + std::to_string(ctx.worker) + "  第："_gbk +
                         ctx.position() + " 个宝贝 淘宝接口答复："_gbk + message +
                         " 宝贝不存在或参数无效，已跳过\r\n"_gbk);
            return FetchOutcome::ItemRefused;
        }
        k = k == size ? 1 : k + 1;
        attempt(ctx, pool.entry(k), itemId);
        ctx.logTimed("  通过当前App参数调用'淘宝官方接口'失败！正在尝试下一组App\r\n"_gbk);
        if (k == size) {
            ctx.logTimed(
                " ####################淘宝接口忙,请点'暂停'按钮5分钟后再点'继续'按钮接着处理\r\n"_gbk);
            if (!ctx.gate.sleepFor(busyWait)) {
                break;
            }
        }
    }
    if (!ctx.gate.stopped()) {
        pool.setCurrentIndex(k);
    }
    return FetchOutcome::Answered;
}

}  // namespace quill
