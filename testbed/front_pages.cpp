/*
 * Holds three fixed HTML pages, each built on the first call of its function and then handed out
 * by reference, so all answers share one copy.
 */
#include "front_pages.h"

namespace quill::sandbox {

const std::string& serverErrorPage() {
    // C++ makes this initialisation thread-safe, and the reference stays valid until the program
    // ends.
    static const std::string page =
        "<html>\r\n<head><title>500 Internal Server Error</title></head>\r\n<body>\r\n"
        "<center><h1>500 Internal Server Error</h1></center>\r\n<hr><center>Tengine</center>\r\n"
        "</body>\r\n</html>\r\n";
    return page;
}

const std::string& unavailablePage() {
    // This is the body alone; the caller has to send the matching status.
    static const std::string page =
        "<html>\r\n<head><title>503 Service Temporarily Unavailable</title></head>\r\n<body>\r\n"
        "<center><h1>503 Service Temporarily Unavailable</h1></center>\r\n"
        "<hr><center>Tengine</center>\r\n</body>\r\n</html>\r\n";
    return page;
}

const std::string& verificationPage() {
    // The Chinese text needs UTF-8 as source and execution character set to match the charset
    // declared below.
    static const std::string page = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>安全验证</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
</head>
<body>
<div class="warning-text">亲，访问受限了，请登录或完成验证后继续</div>
<div id="nocaptcha" class="nc-container">
<span class="nc-lang-cnt">请按住滑块，拖动到最右边</span>
</div>
<form id="login-form" action="/member/login.jhtml" method="post">
<input type="hidden" name="redirectURL" value="/">
<label for="fm-login-id">账号名/邮箱/手机号</label>
<input id="fm-login-id" type="text" name="TPL_username">
<label for="fm-login-password">登录密码</label>
<input id="fm-login-password" type="password" name="TPL_password">
<button type="submit">登录</button>
</form>
</body>
</html>
)";
    return page;
}

}  // namespace quill::sandbox
