#pragma once
// A fresh temporary folder set as the app home for the life of the object, removed afterwards
// (the earlier home choice comes back).

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return path_; }
    // path() joined with a relative path.
    std::string pathFor(const std::string& relative) const;

private:
    std::string path_;
    std::string previousRoot_;
};

// A test fixture whose every case runs in its own fresh home.
class TempHomeTest : public ::testing::Test {
protected:
    TempHome home;
};

}  // namespace testsupport
