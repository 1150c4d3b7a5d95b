#include "engine/picture_file.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/md5_text.h"
#include "common/native_path.h"
#include "common/time_text.h"

namespace quill {

void createFolder(std::string_view gbkFolder) {
    ::mkdir(nativePath(gbkFolder).c_str(), 0777);
}

bool createFolderWithParents(std::string_view gbkFolder) {
    const std::filesystem::path path(nativePath(gbkFolder));
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

void writePictureFile(const ItemContext& ctx, std::string_view gbkFile, std::string_view bytes) {
    if (!ctx.gate.checkpoint()) {
        return;
    }
    ctx.gate.output([&] {
        std::ofstream out(nativePath(gbkFile), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
}

std::string PictureNamer::next(std::string_view title, std::string_view itemId) {
    std::string stamp = unixTimeText(TimeUnit::Milliseconds);
    // A clock that never moves (a test's) must not hang the worker: give up after a second.
    for (int tries = 0; stamp == lastStamp_ && tries < 1000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stamp = unixTimeText(TimeUnit::Milliseconds);
    }
    lastStamp_ = stamp;
    std::string text = stamp;
    text += title;
    text += itemId;
    return md5Text(text);
}

}  // namespace quill
