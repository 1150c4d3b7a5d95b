#pragma once
// Reading CSV files as Taobao Assistant and this program write them: fields between double
// quotes where they need them (a doubled quote standing for one), records ended by a line
// break outside quotes, and columns known by the names in the header's last line. GBK's
// second bytes are never a quote or a comma, so the bytes can be read as they are.

#include <cstddef>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

// Where a field lies in a record's bytes (its quotes included) and its value, quotes undone.
struct CsvField {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool quoted = false;
    std::string value;
};
// The fields of one record; its line end is no field's.
std::vector<CsvField> csvFields(std::string_view record);
// The value of one field; empty when the record has fewer.
std::string csvFieldValue(std::string_view record, std::size_t column);

// The columns of a header by their names: its last line (with or without its CR LF), a name's
// surrounding spaces left out. A name given twice is its first column.
class CsvColumns {
  public:
    explicit CsvColumns(std::string_view namesLine);
    std::optional<std::size_t> find(std::string_view gbkName) const;

  private:
    std::map<std::string, std::size_t, std::less<>> columns_;
};

// Calls onRecord with each record from where the stream stands, its bytes whole (a quoted
// field's line breaks included, its line end at the end), in file order, up to what follows
// the last record's end.
struct CsvRest {
    std::string bytes;      // after the last line end outside quotes
    bool inQuotes = false;  // the stream ended inside a quoted field
};
CsvRest readCsvRecords(std::istream& in, const std::function<void(std::string_view)>& onRecord);

}  // namespace quill
