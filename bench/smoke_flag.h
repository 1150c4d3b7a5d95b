#pragma once
// "--smoke" anywhere among the arguments: a short run that shows the whole work is done,
// without ratios. The flag is taken out of argv, so Google Benchmark never sees it.

#include <algorithm>
#include <cstring>

inline bool takeSmokeFlag(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return true;
        }
    }
    return false;
}
