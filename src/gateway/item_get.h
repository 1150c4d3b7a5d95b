#pragma once
// The one gateway method the program calls: taobao.item.get.

#include <string>
#include <string_view>

namespace quill {

// The fields asked for, sent and signed exactly so (352 characters, a trailing space, and
// four names twice).
extern const std::string_view kItemGetFields;

// The signed address of a taobao.item.get call for one item; empty when the key or the
// secret is empty. An empty item id is left out of the request.
std::string itemGetAddress(std::string_view itemId, std::string_view appKey,
                           std::string_view appSecret, std::string_view gatewayAddress);

}  // namespace quill
