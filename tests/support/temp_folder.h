#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.

#include <string>
#include <string_view>

namespace quill::test {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path (UTF-8, which for these ASCII names is also GBK).
    const std::string& path() const { return path_; }
    std::string file(std::string_view relative) const {
        return path_ + "/" + std::string(relative);
    }

    // Writes bytes to a file below the folder, creating the folders on the way.
    void write(std::string_view relative, std::string_view bytes) const;

  private:
    std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace quill::test
