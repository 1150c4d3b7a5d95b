/*
 * Cuts CSV bytes at two levels under one quote rule: a stream into whole records, and a record
 * into fields with their byte ranges and unquoted values. Column positions come from the header's
 * names, so a caller looks a name up once and then takes that field from each record. A comma or
 * line break separates only outside quotes.
 */
#include "engine/csv_reader.h"

#include "common/trim.h"

namespace quill {

std::vector<CsvField> csvFields(std::string_view record) {
    std::vector<CsvField> fields(1);
    bool inQuotes = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        CsvField& field = fields.back();
        if (inQuotes) {
            // Looks one byte ahead, so that a doubled quote is taken as a character before a
            // single one can close the field: "a""b" gives a"b.
            if (c == '"' && i + 1 < record.size() && record[i + 1] == '"') {
                field.value += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                field.value += c;
            }
        } else if (c == '"') {
            inQuotes = true;
            field.quoted = true;
        } else if (c == ',') {
            // Set before push_back, which may move the vector and leave the reference dangling.
            field.end = i;
            fields.push_back({i + 1, i + 1, false, {}});
        } else if (c == '\r' || c == '\n') {
            break;  // the line end, outside quotes
        } else {
            field.value += c;
        }
        fields.back().end = i + 1;
    }
    return fields;
}

std::string csvFieldValue(std::string_view record, std::size_t column) {
    std::vector<CsvField> fields = csvFields(record);
    return column < fields.size() ? std::move(fields[column].value) : std::string();
}

CsvColumns::CsvColumns(std::string_view namesLine) {
    std::size_t column = 0;
    std::string name;
    for (char c : namesLine) {
        if (c == ',') {
            // emplace keeps the first entry of a repeated name, while column still advances, so
            // later names keep their true positions.
            columns_.emplace(trimSpaces(name), column++);
            name.clear();
        } else if (c != '\r' && c != '\n') {
            name += c;
        }
    }
    columns_.emplace(trimSpaces(name), column);
}

std::optional<std::size_t> CsvColumns::find(std::string_view gbkName) const {
    const auto found = columns_.find(gbkName);
    return found == columns_.end() ? std::nullopt : std::optional(found->second);
}

CsvRest readCsvRecords(std::istream& in, const std::function<void(std::string_view)>& onRecord) {
    CsvRest rest;
    char c = 0;
    while (in.get(c)) {
        rest.bytes += c;
        if (c == '"') {
            // A doubled quote flips the state twice and so leaves it unchanged.
            rest.inQuotes = !rest.inQuotes;
        } else if (c == '\n' && !rest.inQuotes) {
            onRecord(rest.bytes);
            rest.bytes.clear();
        }
    }
    return rest;
}

}  // namespace quill
