#pragma once
// Work a stopped or killed run left: a journal beside a CSV path, which the same list
// continues. Found so that the seller is offered it, the next day too, by name.

#include <optional>
#include <string>
#include <vector>

namespace quill {

struct UnfinishedRun {
    std::string csvPath;  // GBK
    int done = 0;         // the items its journal holds
    int total = 0;        // the items of the run that made it
};

// The newest journal holding rows in these folders (GBK paths; missing ones are skipped),
// other than the one of `exceptCsvPath`.
std::optional<UnfinishedRun> findUnfinishedRun(const std::vector<std::string>& folders,
                                               const std::string& exceptCsvPath = {});

}  // namespace quill
