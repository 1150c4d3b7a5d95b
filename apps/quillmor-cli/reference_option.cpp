// collect's --wine and --windows-folder: where the description's pictures will be found, for
// one run.

#include "commands.h"

namespace quill::cli {

void overrideReferences(Options& options, const Arguments& args) {
    if (!args.wine && args.windowsFolder.empty()) {
        return;
    }
    options.update([&](OptionsValues& v) {
        v.referenceStyle = args.wine ? ReferenceStyle::Wine : ReferenceStyle::WindowsFolder;
        v.referencePlaceChosen = true;
        if (!args.wine) {
            v.referenceFolder = args.windowsFolder;
        }
    });
}

}  // namespace quill::cli
