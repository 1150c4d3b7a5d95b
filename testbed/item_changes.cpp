/*
 * Holds the switches that alter catalogue items and lays them over a copy on request. apply()
 * parses one switch into the map or set it belongs to and keeps its raw text in given_; gone() and
 * applied() read the parsed form, describe() the raw one. The catalogue's own item is not touched.
 * A single mutex guards it all, so a reader on another thread does not meet a map that is just
 * being refilled.
 */
#include "item_changes.h"

#include <charconv>
#include <vector>

namespace quill::sandbox {
namespace {

// A trailing separator adds no empty part, but one in the middle or at the front does: "a,,b"
// gives three parts and "5:" just one. Empty text gives none, which is how an empty value clears a
// switch. The parts are views into text and last no longer than its characters.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        text = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
    }
    return parts;
}

// The whole text must be a number of 1 or more that fits an int: "2" passes, while "2x", "0", "+2"
// and empty text fail.
bool skuNumber(std::string_view text, int& n) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc{} && end == text.data() + text.size() && n >= 1;
}

}  // namespace

std::optional<std::string> ItemChanges::apply(std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    if (name == "reset") {
        price_.clear();
        num_.clear();
        status_.clear();
        gone_.clear();
        skuPrice_.clear();
        skuQuantity_.clear();
        skuDrop_.clear();
        given_.clear();
        return std::nullopt;  // the fault switches take it too
    }
    const std::string bad = std::string(name) + ": bad value";
    const std::vector<std::string_view> pieces = split(value, ',');
    if (name == "item_price" || name == "item_num" || name == "item_status") {
        auto& into = name == "item_price" ? price_ : name == "item_num" ? num_ : status_;
        into.clear();
        for (std::string_view piece : pieces) {
            const auto parts = split(piece, ':');
            if (parts.size() != 2) {
                return bad;
            }
            // A repeated id keeps its last value: 5:10,5:12 leaves 12. The value is stored as
            // text, without a check that it is a number.
            into[std::string(parts[0])] = std::string(parts[1]);
        }
    } else if (name == "item_gone") {
        gone_.clear();
        for (std::string_view piece : pieces) {
            gone_.emplace(piece);
        }
    } else if (name == "sku_price" || name == "sku_quantity") {
        auto& into = name == "sku_price" ? skuPrice_ : skuQuantity_;
        into.clear();
        for (std::string_view piece : pieces) {
            const auto parts = split(piece, ':');
            int n = 0;
            if (parts.size() != 3 || !skuNumber(parts[1], n)) {
                return bad;
            }
            into[{std::string(parts[0]), n}] = std::string(parts[2]);
        }
    } else if (name == "sku_drop") {
        skuDrop_.clear();
        for (std::string_view piece : pieces) {
            const auto parts = split(piece, ':');
            int n = 0;
            if (parts.size() != 2 || !skuNumber(parts[1], n)) {
                return bad;
            }
            skuDrop_.insert({std::string(parts[0]), n});
        }
    } else {
        return std::nullopt;
    }
    // Reached only by a value accepted in full, so describe() shows no refused text.
    given_[std::string(name)] = std::string(value);
    return std::string();
}

bool ItemChanges::gone(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return gone_.count(id) != 0;
}

CatalogueItem ItemChanges::applied(const CatalogueItem& item) const {
    std::lock_guard lock(mutex_);
    CatalogueItem changed = item;
    const std::string& id = item.numIid;
    if (const auto it = price_.find(id); it != price_.end()) {
        changed.price = it->second;
    }
    if (const auto it = num_.find(id); it != num_.end()) {
        changed.num = it->second;
    }
    if (const auto it = status_.find(id); it != status_.end()) {
        changed.approveStatus = it->second;
    }
    changed.skus.clear();
    for (std::size_t i = 0; i < item.skus.size(); ++i) {
        // Numbers follow the catalogue's list, not the shortened one, so a drop renumbers nothing:
        // with sku_drop=7:1 and sku_price=7:2:30, the second SKU of item 7 gets price 30 and
        // becomes the first of the result.
        const SkuKey key{id, static_cast<int>(i) + 1};
        if (skuDrop_.count(key) != 0) {
            continue;
        }
        Sku sku = item.skus[i];
        if (const auto it = skuPrice_.find(key); it != skuPrice_.end()) {
            sku.price = it->second;
        }
        if (const auto it = skuQuantity_.find(key); it != skuQuantity_.end()) {
            sku.quantity = it->second;
        }
        changed.skus.push_back(std::move(sku));
    }
    return changed;
}

std::string ItemChanges::describe() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& [name, value] : given_) {
        text += name + "=" + value + "\n";
    }
    return text;
}

}  // namespace quill::sandbox
