#pragma once
// Writing bytes to an open file descriptor, all of them.

#include <string_view>

namespace quill {

// Writes every byte, going on after short writes and interruptions. False on an error (a
// full disk, a closed descriptor); some bytes may then have been written.
bool writeAll(int fd, std::string_view bytes);

}  // namespace quill
