#pragma once
// Turning a gateway answer into the fields of the CSV row, with the user's price and stock
// adjustments.

#include <optional>
#include <string>
#include <string_view>

#include "engine/item_context.h"
#include "engine/item_record.h"

namespace quill {

// "&amp;" and the characters the importer cannot take become spaces; "&apos;" becomes "'".
std::string cleanTitle(std::string_view title);

// "seller"/"buyer" as the version's codes; empty as "0"; anything else unchanged.
std::string freightPayerCode(std::string_view freightPayer, OutputVersion version);

std::string closedProps(std::string_view props);
std::string approveStatusCode(std::string_view status);
std::string warrantyFlag(std::string_view hasWarranty);

// Fills every field but desc and pictureList from the answer in ctx.xml, with the two log
// lines around it. The prices are the run's listed prices (price_adjustment.h); when the price
// rule gives the item or a SKU no price above 0, the item's failure.
std::optional<ItemFailure> readItemFields(const ItemContext& ctx, const std::string& itemId,
                                          ItemRecord& record);

}  // namespace quill
