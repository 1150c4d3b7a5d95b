// The session owns the transfer settings and hands them to the web seam: options.ini's proxy
// is in force from its start, a save of the page puts the page's proxy in force (a refused
// save does not), and once the session goes the seam's defaults are back.

#include <gtest/gtest.h>

#include "session/session.h"
#include "settings/proxy_setting.h"
#include "support/temp_folder.h"
#include "web/transfer_settings.h"

namespace quill {
namespace {

TEST(SessionTransferSettings, TheSessionsProxyIsInForceWhileItLives) {
    test::TempFolder home;
    home.write("options/options.ini", "[PROXY]\r\nmode=2\r\naddress=http://127.0.0.1:3128\r\n");
    const ProxyChoice before = transferSettings().proxy;
    {
        Session session(home.path());
        const ProxyChoice saved{ProxyMode::Manual, "http://127.0.0.1:3128", {}, {}};
        EXPECT_EQ(transferSettings().proxy, saved);
        EXPECT_EQ(session.transferSettings().proxy, saved);

        session.options().update([](OptionsValues& v) {
            v.pendingFailureMode = PictureFailureMode::Keep;
            v.proxy = {ProxyMode::Manual, "socks5h://127.0.0.1:1080", "me", "pw"};
        });
        EXPECT_EQ(transferSettings().proxy, saved) << "a page's change counts once saved";
        const std::uint64_t generation = transferSettings().generation;
        ASSERT_EQ(session.saveOptions(), std::nullopt);
        EXPECT_EQ(transferSettings().proxy,
                  (ProxyChoice{ProxyMode::Manual, "socks5h://127.0.0.1:1080", "me", "pw"}));
        EXPECT_NE(transferSettings().generation, generation) << "kept connections not reused";

        session.options().update([](OptionsValues& v) { v.proxy.address = "socks5h://"; });
        EXPECT_EQ(session.saveOptions(), (Problem{ProblemCode::ProxyAddressInvalid, "socks5h://"}));
        EXPECT_EQ(transferSettings().proxy.address, "socks5h://127.0.0.1:1080");

        session.useProxy({});
        EXPECT_EQ(transferSettings().proxy, ProxyChoice{});
        EXPECT_EQ(loadProxySetting(session.optionsFilePath()).address, "socks5h://127.0.0.1:1080")
            << "the command line's proxy is not saved";
    }
    EXPECT_EQ(transferSettings().proxy, before);
}

}  // namespace
}  // namespace quill
