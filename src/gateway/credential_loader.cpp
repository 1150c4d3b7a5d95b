#include "gateway/credential_loader.h"

#include <fstream>
#include <sstream>

#include "common/gbk_search.h"
#include "common/native_path.h"
#include "web/scripted_http_fetch.h"
#include "web/xml_document.h"

namespace quill {

CredentialLoad loadCredentials(const Endpoints& endpoints, const std::string& programFolder,
                               std::stop_token stop) {
    CredentialLoad load;
    std::string document;
    if (!endpoints.vendorServerBase.empty()) {
        // Joined as it stands: the base ends in "/", so the path carries two slashes.
        load.source = endpoints.vendorServerBase + "/app2.xml";
        ScriptedHttpFetchOptions options;
        options.stop = std::move(stop);
        options.wholeLimit = true;
        ScriptedHttpResult fetched = scriptedHttpFetch(load.source, options);
        load.transfer = std::move(fetched.outcome);
        // An error page is the proxy's or the server's words, never a list of keys.
        if (load.transfer->answered() && load.transfer->httpStatus < 400) {
            document = std::move(fetched.body);
        }
    } else {
        load.source = programFolder + "/options/app2.xml";
        std::ifstream in(nativePath(load.source), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        document = bytes.str();
    }
    load.nothingRead = document.empty();
    CredentialList list = parseCredentialList(document);
    // A web page (a proxy's or a portal's own) is no list with entries to skip.
    XmlDocument page;
    if (page.load(document) && asciiLower(page.rootName()) == "html") {
        list = {};
    }
    load.entries = std::move(list.entries);
    load.incomplete = list.incomplete;
    return load;
}

}  // namespace quill
