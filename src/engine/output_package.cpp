#include "engine/output_package.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/file_lock.h"
#include "common/file_replace.h"
#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "common/portable_name.h"

namespace quill {
namespace {

#ifdef ZIP_LENGTH_TO_END
constexpr zip_int64_t kWholeFile = ZIP_LENGTH_TO_END;
#else
constexpr zip_int64_t kWholeFile = -1;  // libzip before 1.10.1
#endif

namespace fs = std::filesystem;

struct Entry {
    std::string name;  // UTF-8, "/" between the parts
    fs::path file;     // empty for a folder
    bool store = true;
};

// A name an archive reader puts where it belongs: relative, no "." or ".." part, no "\"
// (a separator to Windows' reader), no empty part.
bool isSafeEntryName(std::string_view name) {
    if (name.empty() || name.find('\\') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

// A name Windows can extract as it stands, and one the package can name in UTF-8: no
// character Windows refuses, no trailing dot or space, no device name (with or without an
// extension).
bool windowsTakes(std::string_view component) {
    if (!isValidUtf8(component) || component.ends_with('.') || component.ends_with(' ')) {
        return false;
    }
    for (const char c : component) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>:\"|?*\\").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return !isWindowsDeviceName(component, NameText::Utf8);
}

bool windowsTakesPath(std::string_view name) {
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        if (!windowsTakes(name.substr(start, slash - start))) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

std::string packagePath(const std::string& csvPath) {
    return besideCsv(csvPath, ".zip");
}

std::optional<Problem> writePackage(const OutputTarget& target) {
    const fs::path csv = nativePath(target.csvPath);
    const fs::path pictures = nativePath(target.pictureFolder);
    std::error_code error;
    if (!fs::is_regular_file(csv, error)) {
        return Problem{ProblemCode::PackageSourceMissing, target.csvPath};
    }
    // Another pack of this file writes the same package: it is told apart from a run.
    const FileLock packageLock(packagePath(target.csvPath));
    if (packageLock.busy()) {
        return Problem{ProblemCode::PackageInUse, packagePath(target.csvPath)};
    }
    // A run writing this CSV file would leave half of its pictures out.
    const FileLock lock(target.csvPath);
    if (lock.busy()) {
        return Problem{ProblemCode::OutputInUse, target.csvPath};
    }
    std::vector<Entry> entries{{csv.filename().string(), csv, false}};
    if (fs::is_directory(pictures, error)) {
        const std::string folder = pictures.filename().string();
        entries.push_back({folder, {}, true});
        // Links to folders are not followed: the package holds this folder alone.
        for (fs::recursive_directory_iterator it(pictures, error), end; !error && it != end;
             it.increment(error)) {
            // Links are never followed: a link to a file elsewhere would pack that file.
            if (it->is_symlink(error)) {
                continue;
            }
            const bool isFolder = it->is_directory(error);
            if (!isFolder && !it->is_regular_file(error)) {
                continue;
            }
            const std::string name =
                folder + "/" + it->path().lexically_relative(pictures).generic_string();
            entries.push_back({name, isFolder ? fs::path() : it->path(), true});
        }
        if (error) {
            return Problem{ProblemCode::PackageUnwritable, packagePath(target.csvPath)};
        }
        // The same package for the same files, whatever order the folder lists them in.
        std::sort(entries.begin() + 1, entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
    }
    // Every name Windows could not extract, named, before anything is written.
    std::string refused;
    int refusedCount = 0;
    for (const Entry& entry : entries) {
        if (!isSafeEntryName(entry.name) || !windowsTakesPath(entry.name)) {
            if (++refusedCount <= 10) {
                refused += (refused.empty() ? "" : "\r\n") + gbkPath(entry.name);
            }
        }
    }
    if (refusedCount > 10) {
        refused += "\r\n… "_gbk + std::to_string(refusedCount) + " 个"_gbk;
    }
    if (refusedCount > 0) {
        return Problem{ProblemCode::PackageNameRefused, refused};
    }

    const std::string zipPath = packagePath(target.csvPath);
    const Problem unwritable{ProblemCode::PackageUnwritable, zipPath};
    // Under the lock: what a killed pack left is no other's work in progress.
    removeLeftoverTemporaries(zipPath, {std::string_view("PK\x03\x04", 4)});
    // Written under a temporary name of the program's own (libzip's temporary file then lies
    // beside it, named after it), renamed over the old package once whole.
    const std::string temporary = temporaryPathOf(nativePath(zipPath));
    int openError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!archive) {
        return unwritable;
    }
    for (const Entry& entry : entries) {
        if (entry.file.empty()) {
            if (zip_dir_add(archive.get(), entry.name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
                return unwritable;
            }
            continue;
        }
        zip_source_t* source = zip_source_file(archive.get(), entry.file.c_str(), 0, kWholeFile);
        if (source == nullptr) {
            return unwritable;
        }
        const zip_int64_t index =
            zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return unwritable;
        }
        if (entry.store && zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index),
                                                    ZIP_CM_STORE, 0) < 0) {
            return unwritable;
        }
    }
    // The files are read and the package written here.
    if (zip_close(archive.get()) < 0) {
        // The archive is discarded, libzip's temporary file with it.
        const int error = zip_error_code_system(zip_get_error(archive.get()));
        return noRoomLeft(error, temporary) ? Problem{ProblemCode::DiskFull, zipPath} : unwritable;
    }
    archive.release();
    if (std::rename(temporary.c_str(), nativePath(zipPath).c_str()) != 0) {
        std::remove(temporary.c_str());
        return unwritable;
    }
    return std::nullopt;
}

}  // namespace quill
