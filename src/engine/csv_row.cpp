/*
 * Builds the header and data rows of the two import layouts as finished bytes. Each row function
 * feeds a private builder the item's values and fixed constants in the order of its header's
 * columns, and the builder adds separators, quotes and the line end. Values meet their columns by
 * position alone, so a header and its row function must change together.
 */
#include "engine/csv_row.h"

#include "common/gbk_literal.h"
#include "common/gbk_search.h"

namespace quill {
namespace {

// Joins the columns of one row with commas.
class CsvRowBuilder {
  public:
    // A value the format puts between quotes.
    CsvRowBuilder& quoted(std::string_view value) {
        separate();
        row_ += '"';
        row_ += replaceAll(value, "\"", "\"\"");
        row_ += '"';
        return *this;
    }
    // A quoted value whose quotes are already doubled (the description).
    CsvRowBuilder& quotedAsIs(std::string_view value) {
        // The value goes in untouched, so the caller must have doubled its quotes: a single one
        // would end the field early. cleanDescription does this for the description.
        separate();
        row_ += '"';
        row_ += value;
        row_ += '"';
        return *this;
    }
    // A value the format writes bare; quoted after all when it would break the row.
    CsvRowBuilder& plain(std::string_view value) {
        // Example: 12.50 goes out bare, while 1,5 goes out as "1,5". An empty value leaves nothing
        // between its commas.
        if (value.find_first_of(",\"\r\n") != std::string_view::npos) {
            return quoted(value);
        }
        separate();
        row_ += value;
        return *this;
    }
    std::string finish() {
        row_ += "\r\n";
        // Moves the text out, so a builder serves for one row.
        return std::move(row_);
    }

  private:
    void separate() {
        // A flag rather than an empty row_ marks the first column, since a first value written
        // bare may itself be empty and still needs a comma after it.
        if (started_) {
            row_ += ',';
        }
        started_ = true;
    }
    std::string row_;
    bool started_ = false;
};

}  // namespace

// Both texts are converted once, on first use, and the returned references stay valid from then
// on. existing_csv.cpp compares files with these exact bytes, so changing even one, such as the
// space before 4.X's line end, makes files written earlier unrecognised.
const std::string& csvHeader(OutputVersion version) {
    static const std::string header4 = utf8ToGbk(
        "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,"
        "运费承担,平邮,EMS,快递,付款方式,支付宝,发票,保修,自动重发,放入仓库,橱窗推荐,开始时间,"
        "心情故事,宝贝描述,宝贝图片,宝贝属性,团购价,最小团购件数,邮费模版ID,会员打折,修改时间,"
        "上传状态,图片状态,返点比例,新图片,视频,销售属性组合,用户输入ID串,用户输入名-值对,"
        "商家编码,销售属性别名,代充类型,宝贝编号,数字ID,宝贝链接 \r\n");
    static const std::string header5 = utf8ToGbk(
        "version 1.00,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n"
        "title,cid,seller_cids,stuff_status,location_state,location_city,item_type,price,"
        "auction_increment,num,valid_thru,freight_payer,post_fee,ems_fee,express_fee,has_invoice,"
        "has_warranty,approve_status,has_showcase,list_time,description,cateProps,postage_id,"
        "has_discount,modified,upload_fail_msg,picture_status,auction_point,picture,video,"
        "skuProps,inputPids,inputValues,outer_id,propAlias,auto_fill,num_id,local_cid,"
        "navigation_type,user_name,syncStatus,is_lighting_consigment,is_xinpin,foodparame\r\n"
        "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,"
        "运费承担,平邮,EMS,快递,发票,保修,放入仓库,橱窗推荐,开始时间,宝贝描述,宝贝属性,"
        "邮费模版ID,会员打折,修改时间,上传状态,图片状态,返点比例,新图片,视频,销售属性组合,"
        "用户输入ID串,用户输入名-值对,商家编码,销售属性别名,代充类型,数字ID,本地ID,宝贝分类,"
        "账户名称,宝贝状态,闪电发货,新品,食品专项\r\n");
    return version == OutputVersion::Assistant4 ? header4 : header5;
}

// Gives 46 values for the 46 names of the 4.X header. The item id appears three times: quoted in
// column 44, bare in column 45, which is the one read back as the id, and inside the link built on
// mallItemHost.
std::string csvRow4(const ItemRecord& r, std::string_view mallItemHost) {
    CsvRowBuilder row;
    row.quoted(r.title).plain(r.cid).quoted(r.seller_cids).plain("0").quoted(r.state);
    row.quoted(r.city).quoted("b").plain(r.price).plain("0").plain(r.num).plain(r.valid_thru);
    row.plain(r.freight_payer).plain(r.post_fee).plain(r.ems_fee).plain(r.express_fee);
    row.plain("").plain("").plain("0").plain(r.has_warranty).plain("1").plain("0").plain("1");
    row.quoted(r.list_time).plain("").quotedAsIs(r.desc).plain("").quoted(r.props);
    row.plain("").plain("").plain("0").plain("0").quoted(r.modified).plain(r.approve_status);
    row.plain("").plain("0").quoted(r.pictureList).quoted("").quoted(r.skuList);
    row.quoted(r.input_pids).quoted(r.input_str).quoted(r.outer_id);
    row.quoted(r.property_alias + ";").plain("0").quoted(r.itemId).plain(r.itemId);
    row.quoted("http://" + std::string(mallItemHost) + "/item.htm?id=" + r.itemId + "&");
    return row.finish();
}

// Gives 44 values for 5.X's 44 columns. The order departs from csvRow4 at column 16, there is no
// link, and the id stands once, in column 37. Here property_alias goes in without an added
// semicolon.
std::string csvRow5(const ItemRecord& r) {
    CsvRowBuilder row;
    row.quoted(r.title).plain(r.cid).quoted(r.seller_cids).plain("1").quoted(r.state);
    row.quoted(r.city).quoted("b").plain(r.price).plain("0").plain(r.num).plain(r.valid_thru);
    row.plain(r.freight_payer).plain(r.post_fee).plain(r.ems_fee).plain(r.express_fee);
    row.plain("0").plain(r.has_warranty).plain("1").plain("0").quoted(r.list_time);
    row.quotedAsIs(r.desc).quoted(r.props).plain("0").plain("0").quoted(r.modified);
    row.plain(r.approve_status).plain("").plain("0").quoted(r.pictureList).quoted("");
    row.quoted(r.skuList).quoted(r.input_pids).quoted(r.input_str).quoted(r.outer_id);
    row.quoted(r.property_alias).plain("0").plain(r.itemId).plain("0").plain("2").plain("");
    row.plain("1").plain("0").plain("0").plain("");
    return row.finish();
}

}  // namespace quill
