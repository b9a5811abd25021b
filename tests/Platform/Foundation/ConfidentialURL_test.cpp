// Which addresses may carry credentials and pictures: https, and plain http only to loopback.

#include "Platform/Foundation/ConfidentialURL.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfidentialURL, HTTPSOrLoopbackOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"https://qa.example/device/login", true},
        {"HTTPS://qa.example/", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.9.9.9/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:80/x", true},
        {"http://qa.example/x", false},
        {"http://127.0.0.1.qa.example/x", false},
        {"ftp://qa.example/x", false},
        {"javascript:alert(1)", false},
        {"/device/login", false},
        {"", false},
    };
    for (const auto& [url, confidential] : cases) EXPECT_EQ(base::isConfidentialURL(url), confidential) << url;
}

}  // namespace
