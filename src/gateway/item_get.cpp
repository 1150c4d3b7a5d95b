/*
 * Builds the signed address for reading one item: the key, the secret, the method name and two
 * parameters go into a TopRequest, and signedAddress adds the system parameters, sorts them and
 * signs.
 */
#include "gateway/item_get.h"

#include "gateway/top_request.h"

namespace quill {

const std::string_view kItemGetFields =
    "prop_img.url,prop_img.properties,item_img.url,desc,title,cid,price,num,post_fee,input_str,"
    "input_pids,seller_cids,props,input_pids,input_str,property_alias,sku,outer_id,"
    "approve_status,has_discount,has_invoice,has_warranty,has_showcase,valid_thru,list_time,"
    "modified,delist_time,postage_id,location,freight_payer,post_fee,express_fee,ems_fee,"
    "has_warranty ";

std::string itemGetAddress(std::string_view itemId, std::string_view appKey,
                           std::string_view appSecret, std::string_view gatewayAddress) {
    TopRequest request;
    request.appKey = appKey;
    request.appSecret = appSecret;
    request.method = "taobao.item.get";
    // The order of these two calls does not matter, because signedEntries sorts by name before
    // anything is signed.
    request.parameters.emplace_back("fields", kItemGetFields);
    request.parameters.emplace_back("num_iid", itemId);
    return signedAddress(request, gatewayAddress);
}

}  // namespace quill
