#pragma once
// Small, valid picture files made in code, so the sandbox needs no data files.
//
// Every picture is a solid colour chosen from its name, and carries the name in a comment
// (so two pictures never have the same bytes). With a padding size the file is filled up to
// about that many bytes with comment data, which keeps it valid while making it heavy enough
// for benchmarks.

#include <cstddef>
#include <string>
#include <string_view>

namespace quill::sandbox {

enum class PictureFormat { Jpeg, Png, Gif };

// The picture's bytes: a 16 x 16 solid image in the format, its colour and comment taken from
// name. paddedSize 0 gives the smallest file (about 200 bytes, 900 for PNG); a larger size
// pads it to about that many bytes.
std::string pictureBytes(PictureFormat format, std::string_view name, std::size_t paddedSize = 0);

}  // namespace quill::sandbox
