#include "common/temp_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace temp_check {
namespace fs = std::filesystem;
namespace {

class Listener : public ::testing::EmptyTestEventListener {
public:
    explicit Listener(fs::path dir) : dir_(std::move(dir)) {}

    void OnTestEnd(const ::testing::TestInfo&) override {
        std::vector<std::string> left;
        std::error_code ec;
        for (auto it = fs::directory_iterator(dir_, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            left.push_back(it->path().filename().string());
        if (left.empty()) return;
        std::sort(left.begin(), left.end());
        std::string names;
        for (const auto& n : left) names += "\n  " + n;
        // The *End events reach this listener before the result printer, so the test is reported failed.
        ADD_FAILURE() << "the test left in the temp folder (" << dir_.string() << "):" << names
                      << "\n(test_support::TempDir in tests/common/temp_dir.h removes what it made)";
        for (const auto& n : left) fs::remove_all(dir_ / n, ec);
    }

private:
    fs::path dir_;
};

}  // namespace

Folder::Folder() {
    std::string templ = (fs::temp_directory_path() / "mendery-tests-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed for " + templ);
    path_ = templ;
    // Open to all like the system's temp folder: some tests act as another user in it.
    std::error_code ec;
    fs::permissions(path_, fs::perms::all | fs::perms::sticky_bit, ec);
    // The tests and the programs they start make their temp files in here.
    setenv("TMPDIR", path_.c_str(), 1);
    // The listener list owns what it is given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener(path_));
}

Folder::~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace temp_check
