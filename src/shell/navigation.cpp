/*
 * Holds the fixed table that drives the header bar, along with the start banner and the address
 * box's hints. Callers index the table with an entry's number minus 1, so the order of the rows is
 * the order of the entries.
 */
#include "shell/navigation.h"

namespace quill::shell {

const std::array<NavigationEntry, 7>& navigationEntries() {
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. Moving a row renumbers it: "列表采集" is entry 3 because it stands at index 2. The three
    // collection rows share Page::Collection and differ in label and mode; the exit row has
    // neither banner nor page, only the flag.
    static const std::array<NavigationEntry, 7> entries{{
        {QStringLiteral("开始页面"), QStringLiteral(":/icons/start.svg"), startBanner(), QString(),
         Page::Start, QString(), IntakeMode::None, false},
        {QStringLiteral("单个采集"), QStringLiteral(":/icons/item.svg"),
         QStringLiteral(":/banners/item.svg"),
         QStringLiteral("【单个模式】 就是指定采集一个点宝贝 输入该宝贝地址即可进行采集 "
                        "可以添加多个"),
         Page::Collection, QStringLiteral("宝贝地址："), IntakeMode::Item, false},
        {QStringLiteral("列表采集"), QStringLiteral(":/icons/list.svg"),
         QStringLiteral(":/banners/list.svg"),
         QStringLiteral(
             "【列表模式】 就是仅仅采集某个店铺的一个分类 输入分类的网页地址即可进行采集"),
         Page::Collection, QStringLiteral("列表地址："), IntakeMode::List, false},
        {QStringLiteral("店铺采集"), QStringLiteral(":/icons/shop.svg"),
         QStringLiteral(":/banners/shop.svg"),
         QStringLiteral(
             "【店铺模式】 就是采集整个店铺的所有宝贝 只需输入店铺的首页地址即可进行采集"),
         Page::Collection, QStringLiteral("店铺地址："), IntakeMode::Shop, false},
        {QStringLiteral("下载配置"), QStringLiteral(":/icons/settings.svg"),
         QStringLiteral(":/banners/settings.svg"), QStringLiteral("可以对采集的一些信息进行设置"),
         Page::Settings, QString(), IntakeMode::None, false},
        {QStringLiteral("使用帮助"), QStringLiteral(":/icons/help.svg"),
         QStringLiteral(":/banners/help.svg"), QString(), Page::Help, QString(), IntakeMode::None,
         false},
        {QStringLiteral("退出系统"), QStringLiteral(":/icons/exit.svg"), std::nullopt, QString(),
         std::nullopt, QString(), IntakeMode::None, true},
    }};
    return entries;
}

QString startBanner() {
    return QStringLiteral(":/banners/start.svg");
}

QString placeholderFor(IntakeMode mode) {
    // There is no default case, so a compiler that checks enum switches can point out a mode added
    // later without a hint.
    switch (mode) {
        case IntakeMode::Item:
            return QStringLiteral("请输入宝贝地址");
        case IntakeMode::List:
            return QStringLiteral("请输入列表地址");
        case IntakeMode::Shop:
            return QStringLiteral("请输入店铺地址");
        case IntakeMode::None:
            break;
    }
    return {};
}

}  // namespace quill::shell
