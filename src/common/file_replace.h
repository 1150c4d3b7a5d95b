#pragma once
// Replacing a file's whole content so that a crash or a full disk never leaves half a file:
// the bytes go to a temporary file in the same folder, which is then renamed into place.

#include <string>
#include <string_view>
#include <vector>

namespace quill {

// Writes the pieces, one after another, as the file's new content (GBK path). False when the
// file could not be written; the old content then stays as it was.
bool replaceFileContent(const std::string& gbkPath, const std::vector<std::string_view>& pieces);

}  // namespace quill
