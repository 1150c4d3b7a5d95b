/*
 * Fills the reference style and folder together from the CSV folder, leaving referencePlaceChosen
 * false so that a later call can follow another folder.
 */
#include "settings/picture_place_default.h"

#include <string>

namespace quill {

void followDefaultPicturePlace(OptionsValues& values, const WslSigns& system,
                               std::string_view csvFolder) {
    if (values.referencePlaceChosen) {
        return;
    }
    const std::string windows = runsUnderWsl(system) ? wslWindowsFolder(csvFolder) : std::string();
    values.referenceStyle =
        windows.empty() ? ReferenceStyle::ThisComputer : ReferenceStyle::WindowsFolder;
    values.referenceFolder = windows;
}

}  // namespace quill
