#pragma once
// Everything one item contributes to its CSV row. Texts are GBK, named as the gateway and the
// CSV format spell them.

#include <string>

namespace quill {

struct ItemRecord {
    std::string itemId;
    std::string title;
    std::string cid;
    std::string seller_cids;
    std::string state;
    std::string city;
    std::string price;
    std::string num;
    std::string valid_thru;
    std::string freight_payer;
    std::string ems_fee;
    std::string express_fee;
    std::string post_fee;
    std::string list_time;
    std::string props;
    std::string modified;
    std::string approve_status;
    std::string has_warranty;
    std::string skuList;
    std::string input_pids;
    std::string input_str;
    std::string outer_id;
    std::string property_alias;
    std::string desc;  // already fit for a quoted CSV field: its quotes are doubled
    std::string pictureList;
};

}  // namespace quill
