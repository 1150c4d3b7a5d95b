#pragma once
// The Taobao Assistant version a CSV file is made for. One file has one: its header, its rows
// and its picture entries all follow the version its run started with.

namespace quill {

enum class OutputVersion {
    Assistant4 = 4,  // "生成淘宝助理4.X数据": one header line, 46 columns
    Assistant5 = 5,  // "生成淘宝助理5.X数据": three header lines, 44 columns
};

// The settings keep the number ("type=4"); anything but 4 is 5.X, the default.
constexpr OutputVersion outputVersionOf(int number) {
    return number == 4 ? OutputVersion::Assistant4 : OutputVersion::Assistant5;
}

// The number a journal line carries.
constexpr int versionNumber(OutputVersion version) {
    return static_cast<int>(version);
}

}  // namespace quill
