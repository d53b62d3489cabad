#pragma once
// Tests leave nothing in the system's temp folder. While a Folder lives, the program's TMPDIR is a fresh
// folder of its own, and a test after which anything is left in it fails, naming what it left (which is
// then removed). The folder itself goes with the Folder.
#include <filesystem>

namespace temp_check {

class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace temp_check
