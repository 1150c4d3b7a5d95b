#pragma once
// The picture place of a seller who has not chosen one: under WSL, with the CSV file on a
// Windows drive ("/mnt/d/…"), Taobao Assistant runs on that same Windows and finds the
// pictures in the matching folder ("D:\…"); elsewhere, this computer's paths.

#include <string_view>

#include "common/wsl.h"
#include "settings/options.h"

namespace quill {

// Sets the place from the CSV file's folder (GBK) unless one was chosen.
void followDefaultPicturePlace(OptionsValues& values, const WslSigns& system,
                               std::string_view csvFolder);

}  // namespace quill
