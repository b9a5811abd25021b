/*
 * Creates a uniquely named folder and makes it the app home; destruction restores the earlier root
 * before deleting the folder. Nested objects must end in reverse order, since each puts back the
 * root it found.
 */
#include "tests/support/TempHome.h"

#include "Platform/Foundation/AppHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

TempHome::TempHome() : previousRoot_(base::AppHome::explicitRoot()) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "orvenda-home-XXXXXX").string();
    // mkdtemp writes the final name into `pattern` itself, replacing the XXXXXX.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary home folder");
    path_ = pattern;
    base::AppHome::setRoot(path_);
}

TempHome::~TempHome() {
    base::AppHome::setRoot(previousRoot_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempHome::pathFor(const std::string& relative) const { return (fs::path(path_) / relative).string(); }

}  // namespace testsupport
