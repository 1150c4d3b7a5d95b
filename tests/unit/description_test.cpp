/*
 * Follows an item's description from escaped text to a finished CSV field: entities are undone and
 * quotes doubled, replacements are applied to the text between tags, and pictures are downloaded
 * and their addresses turned into references to local files. The first tests call the cleaning and
 * replacement functions directly. The rest use a fixture with a local picture server, where run()
 * loads the description as XML and passes it to processDescription. They then compare the
 * resulting field, the stored files, the paths requested and the log.
 */
#include "engine/description.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "common/md5_text.h"
#include "engine/item_folder.h"
#include "engine/replacements.h"
#include "support/item_context_fixture.h"
#include "support/scripted_http_server.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

// The leading bytes are the JPEG and PNG signatures. Each hex escape is followed by a character
// that is no hex digit, or the escape would swallow it.
const std::string kJpeg = "\xFF\xD8\xFF\xE0jpeg-bytes";
const std::string kPng = "\x89PNG\r\n\x1A\npng-bytes";

TEST(DescriptionCleaning, MakesTheTextFitForAQuotedField) {
    struct Case {
        const char* desc;
        const char* cleaned;
    };
    // A plain comma becomes a full-width one, and a CR LF pair goes while a lone LF stays.
    // "&amp;nbsp;" ends as a space, but "&amp;lt;" is left alone, so escaped markup does not turn
    // into a tag.
    const Case cases[] = {
        {"<img src=&quot;http://x/a.jpg&quot;>", "<img src=\"\"http://x/a.jpg\"\">"},
        {"a,b", "a，b"},
        {"&lt;p&gt;&amp;nbsp;&lt;/p&gt;", "<p> </p>"},
        {"line\r\nbreak\nkept", "linebreak\nkept"},
        {"raw \"quote\"", "raw \"\"quote\"\""},
        {"&amp;lt;", "&amp;lt;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cleanDescription(utf8ToGbk(c.desc)), utf8ToGbk(c.cleaned)) << c.desc;
    }
    // 图 is CD BC in GBK. ASCII letters are encoded as well: "a" gives %61.
    EXPECT_EQ(percentEncodeGbk(utf8ToGbk("图a")), "%CD%BC%61");
}

TEST(DescriptionCleaning, ReplacementsWithQuotesKeepTheFieldsQuotesPaired) {
    struct Case {
        const char* desc;
        const char* from;
        const char* to;
        const char* replaced;
    };
    // From-texts are written with single quotes although the cleaned text has them doubled. In the
    // first case a"x" is cleaned to a""x"", the pair a" counts as one quote, and the result is
    // bx"". A quote brought in by the to-text is doubled too, as the last case shows.
    const Case cases[] = {
        {"a\"x\"", "a\"", "b", "bx\"\""},  // a single quote left behind would end the field
        {"say \"hi\"", "\"", "'", "say 'hi'"},
        {"&quot;q&quot;", "\"q", "Q", "Q\"\""},
        {"x", "x", "\"", "\"\""},
    };
    for (const Case& c : cases) {
        OptionsValues options;
        options.replacements[0] = {c.from, c.to};
        EXPECT_EQ(applyReplacements(cleanDescription(c.desc), options, QuoteRule::Doubled),
                  c.replaced)
            << c.desc;
    }
}

// Replacements change what the reader sees as text; tags, their attribute values and
// comments are markup and stay as they are, whatever they hold.
TEST(DescriptionReplacements, OnlyTheTextBetweenTagsChanges) {
    struct Case {
        const char* desc;  // cleaned: quotes doubled
        const char* replaced;
    };
    // A ">" inside a quoted value does not close the tag, and a ">" inside a comment does not
    // close the comment. The apostrophe in title=it's opens no quoted value; if it did, the text
    // after the tag would count as markup and stay unreplaced.
    const Case cases[] = {
        {"QQ12345<img src=\"\"http://x/QQ12345.jpg\"\">QQ12345",
         "客服<img src=\"\"http://x/QQ12345.jpg\"\">客服"},
        {"<a href=\"\"http://shop/QQ12345\"\" title='QQ12345'>QQ12345</a>",
         "<a href=\"\"http://shop/QQ12345\"\" title='QQ12345'>客服</a>"},
        {"<td background=QQ12345.gif>", "<td background=QQ12345.gif>"},  // unquoted value
        {"<img alt=\"\"a > QQ12345\"\" src=x>QQ12345", "<img alt=\"\"a > QQ12345\"\" src=x>客服"},
        {"<p class=\"\"\"\">QQ12345</p>", "<p class=\"\"\"\">客服</p>"},  // an empty value
        {"<!-- QQ12345 <b> -->QQ12345", "<!-- QQ12345 <b> -->客服"},
        {"1 < 2 QQ12345 > 1", "1 < 2 客服 > 1"},  // a "<" that starts no tag is text
        {"<span title=it's>QQ12345</span>", "<span title=it's>客服</span>"},
        {"<img src=\"\"QQ12345", "<img src=\"\"QQ12345"},  // a tag left open stays markup
        {"联系QQ12345<a title=\"\"联系QQ12345\"\">", "联系客服<a title=\"\"联系QQ12345\"\">"},
    };
    OptionsValues options;
    // Slot 0 stays empty, so an unused pair must be passed over without ending the search for
    // later ones.
    options.replacements[1] = {"QQ12345", utf8ToGbk("客服")};
    for (const Case& c : cases) {
        // Matching works on GBK; the result is turned back to UTF-8 so that a failure prints
        // readably.
        EXPECT_EQ(gbkToUtf8(applyReplacementsToDescription(utf8ToGbk(c.desc), options)), c.replaced)
            << c.desc;
    }
}

// GBK: a from-text never matches across two characters, in the text or in a tag's name.
TEST(DescriptionReplacements, GbkTextIsMatchedByWholeCharacters) {
    OptionsValues options;
    options.replacements[0] = {"\xC6\xE4", "X"};  // 其; "\xB1\xC6\xE4\xB0" holds its bytes astride
    options.replacements[2] = {utf8ToGbk("包邮"), ""};
    // The bytes pair up as B1C6, E4B0, C6E4. A plain byte search would hit C6 E4 at offset 1,
    // across the first two characters; only the third character may become X. The empty to-text
    // then deletes 包邮 outside the tag but not in its title.
    const std::string desc =
        "\xB1\xC6\xE4\xB0\xC6\xE4" + utf8ToGbk("包邮<b title=\"\"包邮\"\">包邮</b>");
    EXPECT_EQ(applyReplacementsToDescription(desc, options),
              "\xB1\xC6\xE4\xB0X" + utf8ToGbk("<b title=\"\"包邮\"\"></b>"));
}

TEST(DescriptionReplacements, TheRunsLogNamesThePairsInForce) {
    OptionsValues options;
    EXPECT_EQ(replacementsInForce(options), "") << "no pair, no line";
    options.replacements[0] = {"QQ12345", utf8ToGbk("客服")};
    // A pair with no from-text is not in force and is left out of the line, while one with an
    // empty to-text is listed, since it deletes.
    options.replacements[1] = {"", "never"};
    options.replacements[2] = {"13800000000", ""};
    EXPECT_EQ(gbkToUtf8(replacementsInForce(options)),
              "  替换：“QQ12345” → “客服”，“13800000000” → “”");
}

// A picture server: paths under /taobao/ and /foreign/ give pictures, /empty/ nothing, /login/
// a login page, and /flaky/ nothing the first time.
class Description : public test::ItemContextFixture {
  protected:
    Description()
        : pictures_([this](const test::RecordedRequest& request) {
              const std::string line = request.requestLine;
              // The handler writes paths_ and flakyCalls_ while the server is answering, and
              // paths() reads under the same lock.
              std::lock_guard lock(mutex_);
              // Cuts the path out of the request line: in "GET /taobao/a.jpg HTTP/1.1" the last
              // space is at 17, so 13 characters are taken from position 4. Each path is followed
              // by a space, which the tests' expected texts include.
              paths_ += line.substr(4, line.rfind(' ') - 4) + " ";
              // The count goes up only for /flaky/ paths, because && stops before it otherwise.
              // The first such request sees 0 and gets an empty body; later ones fall through to a
              // picture.
              if (line.find("/empty/") != std::string::npos ||
                  (line.find("/flaky/") != std::string::npos && flakyCalls_++ == 0)) {
                  return test::httpAnswer(200, "");
              }
              if (line.find("/login/") != std::string::npos) {
                  return test::httpAnswer(200, "<html><body>please log in</body></html>");
              }
              return test::httpAnswer(200,
                                      line.find("/foreign/") != std::string::npos ? kPng : kJpeg);
          }) {
        pictureFolder_ = folder_.file("out");
        // Writing a file makes the picture folder exist before the run.
        folder_.write("out/.keep", "");
        host_ = pictures_.address("").substr(7);  // "127.0.0.1:port"
        options_.update([](OptionsValues& v) {
            v.downloadDescriptionPictures = true;
            v.pictureFailureMode = PictureFailureMode::Keep;
        });
    }

    // The description goes into the XML unchanged, so tests must write markup as entities. A
    // failed assertion leaves only this function, not the calling test. record_ keeps its other
    // fields from one call to the next.
    void run(const std::string& descUtf8, const std::string& title = "Dress") {
        ASSERT_TRUE(xml_.load("<item_get_response><item><desc>" + utf8ToGbk(descUtf8) +
                              "</desc></item></item_get_response>"));
        record_.title = title;
        ItemContext ctx = context();
        // Short waits keep the retry tests quick.
        ctx.retryWaits = {1ms, 1ms};
        processDescription(ctx, record_);
    }
    std::string desc() const { return gbkToUtf8(record_.desc); }
    // Gives the stored path for the title "Dress" with no item id; tests that set an id or another
    // title build their own path, as the folder name differs.
    std::string fileFor(const std::string& u, const std::string& type) const {
        return pictureFolder_ + "/Dress/" + md5Text(u, Md5Form::Short) + "." + type;
    }
    std::string paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }

    // Members are destroyed in reverse order, so the server goes before the mutex, paths and
    // counter its handler uses. Keep pictures_ declared after them.
    test::TempFolder folder_;
    std::mutex mutex_;
    std::string paths_;
    int flakyCalls_ = 0;
    test::ScriptedHttpServer pictures_;
    std::string host_;
    ItemRecord record_;
};

TEST_F(Description, PicturesAreStoredAndReferencedAsLocalFiles) {
    const std::string u = host_ + "/taobao/a.jpg";
    // The tag name is matched in either case. The empty alt becomes four quotes once doubled, and
    // must not hide the src that follows it.
    run("&lt;p&gt;x&lt;/p&gt;&lt;img src=&quot;http://" + u +
        "&quot; /&gt;&lt;IMG alt=&quot;&quot; "
        "src=&quot;http://" +
        u + "&quot;&gt;");
    const std::string reference = "file://" + fileFor(u, "jpg");
    EXPECT_EQ(desc(), "<p>x</p><img src=\"\"" + reference + "\"\" /><IMG alt=\"\"\"\" src=\"\"" +
                          reference + "\"\">");
    EXPECT_EQ(test::readFile(fileFor(u, "jpg")), kJpeg);
    EXPECT_EQ(paths(), "/taobao/a.jpg /taobao/a.jpg ") << "one download a picture: same address";
    EXPECT_NE(logText().find("正在下载第:2/3 个宝贝 描述图片 1/2\r\n"), std::string::npos);
    EXPECT_NE(logText().find("描述图片 2/2\r\n"), std::string::npos);
}

TEST_F(Description, QuotesStayPairedInTheFieldAndLeaveTheTitlesFolder) {
    // The quotes are part of the chosen folder's real name, so they stay on disk and are escaped
    // only in the reference. Those in the title are dropped from the item's folder, which gets the
    // id: "Say hi_7".
    folder_.write("say \"hi\"/.keep", "");
    pictureFolder_ = folder_.file("say \"hi\"");
    const std::string u = host_ + "/taobao/q.jpg";
    record_.itemId = "7";
    run("&lt;img src=&quot;http://" + u + "&quot;&gt;", "Say \"hi\"");
    const std::string file = md5Text(u, Md5Form::Short) + ".jpg";
    // The folder's quotes HTML-escaped: the field needs none doubled.
    EXPECT_EQ(desc(), "<img src=\"\"file://" + folder_.path() + "/say &quot;hi&quot;/Say hi_7/" +
                          file + "\"\">");
    EXPECT_EQ(test::readFile(pictureFolder_ + "/Say hi_7/" + file), kJpeg);
}

TEST_F(Description, TheRunsReferenceStyleAndPortableFolderNamesAreUsed) {
    const std::string u = host_ + "/taobao/w.jpg";
    OptionsValues settings;
    settings.referenceStyle = ReferenceStyle::WindowsFolder;
    settings.referenceFolder = "D:\\shop";
    const PictureReferences references(settings, pictureFolder_);
    // Builds the context by hand because run() sets no references. These must outlive the call,
    // since the context holds only a pointer to them.
    ItemContext ctx = context();
    ctx.references = &references;
    ASSERT_TRUE(xml_.load("<item_get_response><item><desc>&lt;img src=&quot;http://" + u +
                          "&quot;&gt;</desc></item></item_get_response>"));
    record_.title = "Dress?";
    record_.itemId = "2";
    processDescription(ctx, record_);
    const std::string file = md5Text(u, Md5Form::Short) + ".jpg";
    // The reference joins the reference folder, the picture folder's last part "out", and the
    // item's folder and file, with backslashes. The picture itself is still stored under
    // pictureFolder_, as the next check shows.
    EXPECT_EQ(desc(), "<img src=\"\"file:///D:\\shop\\out\\Dress_2\\" + file + "\"\">");
    EXPECT_EQ(test::readFile(pictureFolder_ + "/Dress_2/" + file), kJpeg);
}

// A long title makes a folder name past the file system's 255 bytes: it is cut on a
// character boundary and the id keeps two such titles apart, so no picture is lost.
TEST_F(Description, LongTitleGetsAShortenedFolderOfItsOwn) {
    const std::string u = host_ + "/taobao/long.jpg";
    std::string longTitle;
    // 300 characters are 600 bytes in GBK but 900 in UTF-8, and the length checked below is the
    // UTF-8 one.
    for (int i = 0; i < 300; ++i) {
        longTitle += "长";
    }
    const std::string title = utf8ToGbk(longTitle);
    ItemFailures failures;
    ItemContext ctx = context();
    ctx.failures = &failures;
    ASSERT_TRUE(xml_.load("<item_get_response><item><desc>&lt;img src=&quot;http://" + u +
                          "&quot;&gt;</desc></item></item_get_response>"));
    record_.title = title;
    record_.itemId = "41000000001";
    processDescription(ctx, record_);
    EXPECT_TRUE(failures.empty());
    const std::string folder = gbkToUtf8(itemFolderName(title, "41000000001"));
    // The suffix "_41000000001" takes 12 bytes, leaving 188 for the title: at most 62 whole
    // characters of 3 bytes each.
    EXPECT_LE(folder.size(), 200u);
    EXPECT_TRUE(folder.ends_with("长_41000000001")) << folder;
    const std::string file = md5Text(u, Md5Form::Short) + ".jpg";
    EXPECT_EQ(test::readFile(pictureFolder_ + "/" + folder + "/" + file), kJpeg);
    EXPECT_NE(desc().find(folder + "/" + file), std::string::npos);
    // Both titles are cut to the same text, so the id is the only thing that separates the
    // folders.
    EXPECT_NE(itemFolderName(title, "41000000002"), itemFolderName(title, "41000000001"));
    // A short title that loses just "." and "/" gets no id, unlike "Dress?" above, which became
    // "Dress_2".
    EXPECT_EQ(itemFolderName("Short. title/x", "1"), "Short titlex");
}

TEST_F(Description, BackgroundPicturesInTheSecondPass) {
    const std::string u = host_ + "/foreign/bg.png";
    run("&lt;td background=&quot;http://" + u + "&quot;&gt;");
    EXPECT_EQ(desc(), "<td background=\"\"file://" + fileFor(u, "png") + "\"\">");
    EXPECT_EQ(test::readFile(fileFor(u, "png")), kPng);
}

TEST_F(Description, TaobaoSpaceOnlySkipsForeignPictures) {
    options_.update([](OptionsValues& v) { v.taobaoSpaceOnly = true; });
    const std::string u = host_ + "/foreign/b.png";
    run("&lt;img src=&quot;http://" + u + "&quot;&gt;");
    // The address stays as it was, and no request is made. It does not contain "taobao", whereas
    // the next test's address on the same server does and is fetched.
    EXPECT_EQ(desc(), "<img src=\"\"http://" + u + "\"\">");
    EXPECT_EQ(paths(), "");
    EXPECT_NE(logText().find("描述图片 1/1  非淘宝空间图片 已跳过\r\n"), std::string::npos);
}

// With "只下载淘宝空间图片" an empty picture is stored all the same, typed by a text that
// ended in ":", which Windows refuses in a name.
TEST_F(Description, AnUnrecognisedPictureGetsANameWindowsTakes) {
    options_.update([](OptionsValues& v) { v.taobaoSpaceOnly = true; });
    const std::string u = host_ + "/empty/taobao.jpg";
    run("&lt;img src=&quot;http://" + u + "&quot;&gt;");
    // The address ends in .jpg, yet the name does not: the file type comes from the bytes
    // received.
    const std::string file = md5Text(u, Md5Form::Short) + ".你杯具了 无法识别 特征码";
    EXPECT_TRUE(test::fileExists(pictureFolder_ + "/Dress/" + file));
    EXPECT_EQ(desc(), "<img src=\"\"file://" + pictureFolder_ + "/Dress/" + file + "\"\">");
}

// An empty answer, or a web page where the picture should be, is no picture.
TEST_F(Description, EmptyPicturesFollowTheFailureMode) {
    struct Case {
        PictureFailureMode mode;
        bool addressKept;
        const char* line;
        const char* path;
    };
    // /login/ answers with status 200 and a body, so neither status nor length can tell it from a
    // picture. Keep has no log line to look for, hence the null.
    const Case cases[] = {
        {PictureFailureMode::Keep, true, nullptr, "/empty/x.jpg"},
        {PictureFailureMode::Delete, false, "字节集为0 已经删除 1/1", "/empty/x.jpg"},
        {PictureFailureMode::RetryThenDelete, false, "字节集为0 正在重新下载 1/1", "/empty/x.jpg"},
        {PictureFailureMode::Keep, true, nullptr, "/login/x.jpg"},
        {PictureFailureMode::Delete, false, "字节集为0 已经删除 1/1", "/login/x.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The loop shares one log, so lines from an earlier case would otherwise satisfy, or
        // break, the checks below.
        recorder_.clear();
        options_.update([&](OptionsValues& v) { v.pictureFailureMode = c.mode; });
        const std::string u = host_ + c.path;
        run("&lt;img src=&quot;http://" + u + "&quot;&gt;");
        EXPECT_EQ(desc().find("http://" + u) != std::string::npos, c.addressKept);
        if (c.line) {
            EXPECT_NE(logText().find(c.line), std::string::npos) << c.line;
        }
        EXPECT_EQ(logText().find("重新下载失败"), std::string::npos) << "never in the first pass";
        EXPECT_FALSE(test::fileExists(fileFor(u, "jpg")));
    }
}

TEST_F(Description, RetryFailureIsLoggedInTheBackgroundPassAndARetryCanSucceed) {
    options_.update(
        [](OptionsValues& v) { v.pictureFailureMode = PictureFailureMode::RetryThenDelete; });
    const std::string empty = host_ + "/empty/bg.jpg";
    const std::string flaky = host_ + "/flaky/f.jpg";
    // The background address stays empty through every retry and is removed, while the img address
    // gets a picture on its second request. Each pass numbers its own pictures, so the failure
    // reads 1/1 although the description holds two.
    run("background=&quot;http://" + empty + "&quot; &lt;img src=&quot;http://" + flaky +
        "&quot;&gt;");
    EXPECT_NE(logText().find("重新下载失败===已经删除图片 1/1"), std::string::npos);
    EXPECT_EQ(desc().find(empty), std::string::npos);
    EXPECT_NE(desc().find("file://"), std::string::npos) << desc();
}

TEST_F(Description, ChineseCharactersGoOutAsPercentEncodedGbk) {
    const std::string u = host_ + "/taobao/图片.jpg";
    run("&lt;img src=&quot;http://" + u + "&quot;&gt;");
    // Only the Chinese characters are encoded here; the slashes and ASCII letters of the path stay
    // as they are, unlike in percentEncodeGbk's own output.
    EXPECT_NE(paths().find("/taobao/%CD%BC%C6%AC.jpg"), std::string::npos) << paths();
}

TEST_F(Description, ReplacementsApplyAfterCleaningWithQuotesKeptDoubled) {
    options_.update([](OptionsValues& v) {
        v.downloadDescriptionPictures = false;
        v.replacements[0] = {utf8ToGbk("QQ：123"), utf8ToGbk("联系\"我\"")};
        v.replacements[1] = {"", "never"};
        // Matches only because cleaning comes first: the comma in "QQ：123,x" is then already
        // full-width, and this pair turns it into ";". The pairs apply in slot order, and the
        // quotes brought in by the first are doubled.
        v.replacements[2] = {utf8ToGbk("，"), ";"};
    });
    run("QQ：123,x");
    EXPECT_EQ(desc(), "联系\"\"我\"\";x");
}

// A from-text that is also part of a picture's address: the picture is fetched by its own
// address and referenced, the text around it replaced.
TEST_F(Description, APictureWhoseAddressHoldsTheFromTextIsKept) {
    options_.update([](OptionsValues& v) { v.replacements[0] = {"QQ12345", utf8ToGbk("客服")}; });
    const std::string u = host_ + "/taobao/QQ12345.jpg";
    run("QQ12345&lt;img src=&quot;http://" + u + "&quot;&gt;&lt;a href=&quot;http://" + host_ +
        "/QQ12345&quot;&gt;QQ12345&lt;/a&gt;");
    // Had the replacement reached the address before the download, this path would hold 客服 in
    // place of QQ12345. The file name is likewise hashed from the unchanged address.
    EXPECT_EQ(paths(), "/taobao/QQ12345.jpg ");
    EXPECT_EQ(test::readFile(fileFor(u, "jpg")), kJpeg);
    EXPECT_EQ(desc(), "客服<img src=\"\"file://" + fileFor(u, "jpg") + "\"\"><a href=\"\"http://" +
                          host_ + "/QQ12345\"\">客服</a>");
}

TEST_F(Description, AStoppedRunLeavesNothingOnDisk) {
    // The stop comes before processing starts, so even the opening log line is missing; compare
    // the two lines logged by the next test.
    gate_.stop();
    run("&lt;img src=&quot;http://" + host_ + "/taobao/a.jpg&quot;&gt;");
    EXPECT_EQ(paths(), "");
    EXPECT_FALSE(test::fileExists(pictureFolder_ + "/Dress")) << "not even the item's folder";
    EXPECT_EQ(logText(), "");
}

TEST_F(Description, NothingIsDownloadedWhenNotAsked) {
    options_.update([](OptionsValues& v) { v.downloadDescriptionPictures = false; });
    run("&lt;img src=&quot;http://" + host_ + "/taobao/a.jpg&quot;&gt;,");
    EXPECT_EQ(paths(), "");
    // The item's folder is made only when pictures are wanted. The description step itself still
    // runs and logs its start and its end.
    EXPECT_FALSE(test::fileExists(pictureFolder_ + "/Dress"));
    EXPECT_EQ(logText(),
              "2013年6月18日9时5分7秒线程：1  开始获取 第：2/3  个宝贝   描述信息！\r\n"
              "2013年6月18日9时5分7秒线程：1  成功获取 第：2/3  个宝贝   描述信息！\r\n");
}

}  // namespace
}  // namespace quill
