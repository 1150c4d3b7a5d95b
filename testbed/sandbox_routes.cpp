/*
 * Answers the requests of the main server, the mall and the shops, picking the answer by comparing
 * paths. Outside the control path a handler first lets the latency switch act, then looks the
 * item, picture or shop entry up in the catalogue; the page builders make the body and reply puts
 * it into the response. The fault switches can replace, empty, damage or hold up that answer.
 * handleControl can flip them while other requests run, so code that tests several switches
 * together takes one copy of the settings first.
 */
#include <string>
#include <string_view>
#include <vector>

#include "body_pacing.h"
#include "common/gbk_text.h"
#include "front_pages.h"
#include "market_pages.h"
#include "picture_bytes.h"
#include "query_text.h"
#include "sandbox_state.h"

namespace quill::sandbox {
namespace {

constexpr const char* kHtmlType = "text/html; charset=GBK";
// Both a route of the main server and the target of the redirect in walkPageFaulted, so a client
// that follows the redirect gets the verification page.
constexpr const char* kLoginPath = "/member/login.jhtml";

std::string_view pictureType(PictureFormat format) {
    switch (format) {
        case PictureFormat::Jpeg:
            return "image/jpeg";
        case PictureFormat::Png:
            return "image/png";
        case PictureFormat::Gif:
            return "image/gif";
    }
    return "application/octet-stream";
}

// Reads pageNum as a decimal number and falls back to page 1 when it is missing, empty, too long
// or holds anything but digits.
int pageNumber(const QueryPairs& query) {
    const std::string* text = findValue(query, "pageNum");
    // Six digits at most keep the sum below inside an int: the largest result is 999999.
    if (text == nullptr || text->empty() || text->size() > 6) {
        return 1;
    }
    int page = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') {
            return 1;
        }
        // For "42" the value goes 0, 4, 42.
        page = page * 10 + (c - '0');
    }
    return page;
}

}  // namespace

void reply(httplib::Response& res, int status, const std::string& body, const char* type) {
    res.status = status;
    res.set_content(body, type);
}

void SandboxServer::State::handleMain(const httplib::Request& req, httplib::Response& res) {
    const std::string path = targetPath(req.target);
    // Stands before the method test below, because handleControl takes POST while the other paths
    // take only GET and HEAD.
    if (path == "/control" || path == "/control/catalogue") {
        handleControl(req, res);  // never delayed: tests flip switches through it
        return;
    }
    faults.addLatency();
    if (req.method != "GET" && req.method != "HEAD") {
        reply(res, 405, "method not allowed\n", kTextType);
        return;
    }
    if (path == "/router/rest") {
        GatewayReply answer = gateway->answer(req.target);
        res.status = answer.status;
        res.set_content(answer.body, answer.contentType.c_str());
    } else if (path == "/vrenqo_api/app2.xml" || path == "/vrenqo_api//app2.xml") {
        // One copy for the whole answer, so a switch flipped meanwhile cannot apply to half of it.
        // An empty list wins over the other two vendor faults, which both act only on a list with
        // text in it.
        const FaultSettings settings = faults.settings();
        std::string list = settings.vendorEmpty ? std::string{} : app2Xml(config.credentials);
        if (settings.vendorIncomplete && !list.empty()) {
            const std::string broken =
                "  <app appkey=\"nosecret\" />\r\n  <app appkey=\"\" appsecret=\"orphan\" />\r\n";
            // "<apps>" and its line end are 8 characters, so the broken entries land right behind
            // the marker, ahead of the good ones. This relies on app2Xml writing the marker with
            // "\r\n".
            list.insert(list.find("<apps>\r\n") + 8, broken);
        }
        reply(res, 200, list, "text/xml");
        // Comes after reply, because dripBody works on the response that already holds the list.
        if (settings.vendorDrip && !list.empty()) {
            dripBody(res, faults);
        }
    } else if (path == kLoginPath) {
        reply(res, 200, verificationPage(), "text/html; charset=utf-8");
    } else if (path == "/news.html") {
        reply(res, 200, vendorNewsPage(), kHtmlType);
    } else if (path == "/vrenqohelp.html") {
        reply(res, 200, vendorHelpPage(), kHtmlType);
    } else if (path == "/item.htm") {
        const QueryPairs query = targetQuery(req.target);
        const std::string* id = findValue(query, "id");
        const CatalogueItem* item = id ? catalogue->findItem(*id) : nullptr;
        item ? reply(res, 200, itemPage(*item, false, faults.settings().hostileNames), kHtmlType)
             : reply(res, 404, missingItemPage(), kHtmlType);
    } else if (path.rfind("/taobao/", 0) == 0 || path.rfind("/img/", 0) == 0) {
        handlePicture(path, res);
    } else if (path == "/") {
        reply(res, 200, indexText(), kTextType);
    } else {
        reply(res, 404, "not found\n", kTextType);
    }
}

void SandboxServer::State::handleMall(const httplib::Request& req, httplib::Response& res) {
    faults.addLatency();
    const std::string path = targetPath(req.target);
    const QueryPairs query = targetQuery(req.target);
    const std::string* id = findValue(query, "id");
    // Another path, a missing id and an unknown id all leave item null and share the 404 page.
    const CatalogueItem* item =
        path == "/item.htm" && id != nullptr ? catalogue->findItem(*id) : nullptr;
    item ? reply(res, 200, itemPage(*item, true, faults.settings().hostileNames), kHtmlType)
         : reply(res, 404, missingItemPage(), kHtmlType);
}

// Settles which entries to show in two steps: the whole shop for a search that names no category,
// otherwise the entries of the category whose key the address gives. Until the second step a null
// entries pointer means that a category is still to be looked up.
void SandboxServer::State::handleShop(const Shop& shop, const httplib::Request& req,
                                      httplib::Response& res) {
    faults.addLatency();
    const std::string path = targetPath(req.target);
    const QueryPairs query = targetQuery(req.target);
    const std::vector<ShopEntry>* entries = nullptr;
    std::string categoryKey;
    if (path == "/" || path == "/index.htm" || path == "/shop/view_shop.htm") {
        reply(res, 200, shopHomePage(shop), kHtmlType);
        return;
    }
    if (path == "/search.htm") {
        const std::string* catId = findValue(query, "catId");
        const std::string* scid = findValue(query, "scid");
        // catId wins over scid whenever it is present. An empty key means no category was asked
        // for, so the whole shop is listed.
        if (catId != nullptr) {
            categoryKey = *catId;
        } else if (scid != nullptr) {
            categoryKey = *scid;
        }
        if (categoryKey.empty()) {
            entries = &shop.entries;
        }
    } else if (path.rfind("/category-", 0) == 0 && path.size() > 14 &&
               path.compare(path.size() - 4, 4, ".htm") == 0) {
        // "/category-" has 10 characters and ".htm" has 4, so "/category-12.htm", 16 long, gives
        // substr(10, 2), which is "12". The size test above rules out an empty key.
        categoryKey = path.substr(10, path.size() - 14);
    } else {
        reply(res, 404, missingItemPage(), kHtmlType);
        return;
    }
    // Only an address that carries pageNum can draw a walk fault; the first page asked for without
    // it is served as usual.
    if (findValue(query, "pageNum") != nullptr &&
        walkPageFaulted(faults.walkPageFault(req.target, pageNumber(query)), res)) {
        return;
    }
    // An unknown category key is no error: it gives a search page without entries and status 200.
    // The list is static so that the pointer to it stays valid.
    static const std::vector<ShopEntry> kNothing;
    if (entries == nullptr) {
        entries = &kNothing;
        for (const auto& category : shop.categories) {
            if (category.key == categoryKey) {
                // The loop runs on after a match, so of two categories with the same key the later
                // one is shown.
                entries = &category.entries;
            }
        }
    }
    reply(res, 200,
          searchPage(shop, *entries, pageNumber(query), mainHost, faults.settings().hostileNames),
          kHtmlType);
}

bool SandboxServer::State::walkPageFaulted(WalkPageFault fault, httplib::Response& res) {
    switch (fault) {
        case WalkPageFault::None:
            return false;
        case WalkPageFault::Block:
            reply(res, 200, verificationPage(), "text/html; charset=utf-8");
            return true;
        case WalkPageFault::Login:
            res.status = 302;
            // Names the main server in full, since a shop server answers the login path with 404.
            res.set_header("Location", "http://" + mainHost + kLoginPath + "?redirectURL=shop");
            return true;
        case WalkPageFault::Forbidden:
            reply(res, 403, "<html><body>403 Forbidden</body></html>\n", "text/html");
            return true;
        case WalkPageFault::Unavailable:
            reply(res, 503, unavailablePage(), "text/html");
            return true;
        case WalkPageFault::Stall:
            // The false that follows tells handleShop to send the page after all, only late.
            faults.stall();
            return false;
    }
    return false;
}

void SandboxServer::State::handlePicture(const std::string& path, httplib::Response& res) {
    // A Chinese file name may come as GBK (percent-encoded or raw) or as UTF-8.
    std::string gbkPath = path;
    const PictureEntry* entry = catalogue->findPicture(gbkPath);
    if (entry == nullptr && !isAscii(path)) {
        // Converted only after the path as sent has missed, because bytes that are already GBK
        // would be garbled by a second conversion.
        gbkPath = utf8ToGbk(path);
        entry = catalogue->findPicture(gbkPath);
    }
    if (entry == nullptr) {
        reply(res, 404, "not found\n", kTextType);
        return;
    }
    const FaultSettings settings = faults.settings();
    PictureFault fault = settings.pictureFault;
    // An empty pictureMatch lets the fault hit any picture; otherwise the text must occur in the
    // path as sent or in its GBK spelling.
    if (!settings.pictureMatch.empty() && path.find(settings.pictureMatch) == std::string::npos &&
        gbkPath.find(settings.pictureMatch) == std::string::npos) {
        fault = PictureFault::None;
    }
    if (fault == PictureFault::Stall) {
        // Nothing returns here, so the picture still goes out once the stall is over.
        faults.stall();
    } else if (fault == PictureFault::NotFound) {
        reply(res, 404, "not found\n", kTextType);
        return;
    } else if (fault == PictureFault::LoginPage) {
        reply(res, 200, "<html><body>please log in</body></html>\n", "text/html");
        return;
    } else if (fault == PictureFault::Unavailable503Once && faults.firstPictureRequest(gbkPath)) {
        // Counted by the GBK path: either spelling of a Chinese name is the same picture.
        reply(res, 503, unavailablePage(), "text/html");
        return;
    }
    // Later requests for a picture under Unavailable503Once get here too and receive the real
    // picture.
    const std::string type(pictureType(entry->format));
    // An entry marked answersEmpty takes this way with no fault set; the status stays 200 and the
    // type stays the picture's.
    if (fault == PictureFault::Empty || entry->answersEmpty) {
        reply(res, 200, std::string{}, type.c_str());
        return;
    }
    // Shared, because httplib calls the content provider after this handler has returned; the
    // lambda's copy of the pointer keeps the bytes alive until then.
    auto body =
        std::make_shared<std::string>(pictureBytes(entry->format, gbkPath, config.pictureBytes));
    if (fault == PictureFault::Reset) {
        // Announce the whole length, send half, then cut the connection.
        res.set_content_provider(body->size(), type.c_str(),
                                 [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     // Of 1001 bytes, 500 are written; the false then makes
                                     // httplib give up the transfer, short of the announced
                                     // length.
                                     sink.write(body->data(), body->size() / 2);
                                     return false;
                                 });
        return;
    }
    reply(res, 200, *body, type.c_str());
}

// Takes the switches from the address, not from the request body, and applies them one by one in
// their order. When one is refused the answer is 400, and those before it stay in force.
void SandboxServer::State::handleControl(const httplib::Request& req, httplib::Response& res) {
    const std::string path = targetPath(req.target);
    if (path == "/control/catalogue") {
        reply(res, 200, catalogueListing(*catalogue, shopAddresses), kTextType);
        return;
    }
    if (req.method == "POST") {
        for (const auto& [name, value] : targetQuery(req.target)) {
            if (name == "reset_counts") {
                gateway->resetCounts();
                faults.resetRequestCount();
                continue;
            }
            // No value means the name is not one of the gateway's changes and goes on to the fault
            // switches; an empty string means it was applied; any other text is the reason for
            // refusing it.
            if (const auto changed = gateway->changes().apply(name, value)) {
                if (!changed->empty()) {
                    reply(res, 400, *changed + "\n", kTextType);
                    return;
                }
                continue;
            }
            const std::string problem = faults.apply(name, value);
            if (!problem.empty()) {
                reply(res, 400, problem + "\n", kTextType);
                return;
            }
            // Runs only once faults.apply has accepted the value, so a refused call_limit leaves
            // the gateway's counts alone.
            if (name == "reset" || name == "call_limit") {
                gateway->resetCounts();
            }
        }
    } else if (req.method != "GET") {
        reply(res, 405, "method not allowed\n", kTextType);
        return;
    }
    // A POST whose switches were all accepted ends here as well, so its answer shows the state it
    // brought about.
    reply(res, 200, faults.describe() + gateway->changes().describe() + gateway->describeCounts(),
          kTextType);
}

std::string SandboxServer::State::indexText() const {
    std::string text = "quillmor-sandbox\n\n";
    // Keeps the order in which start filled the list: the fixed names first, then the shops.
    for (const auto& [name, value] : addresses) {
        text += name + "=" + value + "\n";
    }
    text += "\ncatalogue: /control/catalogue\nswitches and counters: /control\n";
    return text;
}

}  // namespace quill::sandbox
