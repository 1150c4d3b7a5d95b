// quillmor-cli pack: the CSV file and its picture folder in one zip file.

#include <cstdio>

#include "commands.h"
#include "common/gbk_text.h"
#include "engine/output_package.h"
#include "engine/output_target.h"
#include "terminal.h"
#include "texts/user_texts.h"

namespace quill::cli {

int pack(const Arguments& args) {
    // The CSV file is named as collect names it, so the same --out finds it.
    const ChosenOutput output = chooseOutputPath(args.out);
    if (output.problem) {
        printError(userText(*output.problem).text);
        return kUsage;
    }
    if (const std::optional<Problem> problem = writePackage(output.target)) {
        printError(userText(*problem).text);
        switch (problem->code) {
            case ProblemCode::PackageSourceMissing:
                return kNoInput;
            case ProblemCode::OutputInUse:
            case ProblemCode::PackageInUse:
                return kBusy;
            default:
                return kCannotWrite;
        }
    }
    std::printf("%s\n", gbkToUtf8(packagePath(output.target.csvPath)).c_str());
    return kOk;
}

}  // namespace quill::cli
