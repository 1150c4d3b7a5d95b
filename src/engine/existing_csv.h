#pragma once
// A CSV file already at the run's path: what it holds, and its rows read back whole so that a
// run can add its own to them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/output_version.h"

namespace quill {

struct ExistingCsv {
    bool hasRows = false;  // a file with something beyond a header
    // The version whose header it begins with; none for a file of another kind.
    std::optional<OutputVersion> version;
};

// What lies at the path (a link followed); nothing there, or an empty file: no rows.
ExistingCsv inspectExistingCsv(const std::string& gbkPath);

// Calls onRow with each row after the header of a file of that version, its bytes whole (a
// quoted field's line breaks included, its CR LF at the end; a last row without one gets it,
// so that a row after it starts a line of its own) and its item id, in file order. False when
// the file cannot be read, does not begin with that version's header, or ends inside quotes.
bool forEachExistingRow(
    const std::string& gbkPath, OutputVersion version,
    const std::function<void(std::string_view row, std::string_view itemId)>& onRow);

// The row after the header, from 1, that the file ends in the middle of: its quotes are not
// closed, so a row added after it would become part of it. None when every row is whole (or
// the file is no file of that version).
std::optional<int> unfinishedLastRow(const std::string& gbkPath, OutputVersion version);

// Where the file's rows send Taobao Assistant for the pictures: the beginning of the first
// picture reference after the header, up to its item folder (picture_reference.h's
// writtenPlaceOf); empty when no row refers to a picture.
std::string existingPicturePlace(const std::string& gbkPath);

}  // namespace quill
