#include "Platform/Foundation/CurlLibrary.h"

#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/Value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Run in a process of its own, whose libcurl is the one named; exits 0 when the program went on
// without it, having written the transfer's account of the failure.
[[noreturn]] void parseAndLoadWithout(const char* library) {
    if (base::detail::curlLibrary(library).loaded()) std::_Exit(1);
    if (base::URLComponents::fromString("http://127.0.0.1:9/")) std::_Exit(2);
    base::HTTPURLResponsePtr response;
    base::ErrorPtr error;
    auto data = base::URLConnection::sendSynchronousRequest(base::URLRequest("http://127.0.0.1:9/"), &response, &error);
    if (data || response || !error) std::_Exit(3);
    auto reason = base::stringFor(error->userInfo(), base::DebugDescriptionErrorKey);
    std::fprintf(stderr, "%s\n", reason.value_or("").c_str());
    std::_Exit(error->code() == base::URLErrorUnknown ? 0 : 4);
}

// A library that is missing, and one that loads but is not libcurl: no URL is read, a transfer
// fails with the loader's reason, and nothing crashes.
TEST(CurlLibrary, WithoutItNoURLIsReadAndTransfersFailSayingWhy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, which has not loaded libcurl yet
    struct Case {
        const char* library;
        const char* reason;
    };
    const Case cases[] = {
        {"libcurl-missing.so.4", "libcurl could not be loaded \\(libcurl-missing\\.so\\.4: cannot open"},
        {"libc.so.6", "libcurl could not be loaded \\(.*undefined symbol: curl_"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(parseAndLoadWithout(c.library), ::testing::ExitedWithCode(0), c.reason) << c.library;
}

// Run in a process of its own: text without a scheme is no URL, answered without loading libcurl.
// The first call to load it names the library, so a missing one loads only if nothing before did.
[[noreturn]] void readTextWithoutASchemeFirst() {
    for (const char* text :
         {"(null)/device/login", "/device/login", "", "qa.example/x", "1http://qa.example/", ":x/y", "http"}) {
        if (base::URLComponents::fromString(text)) std::_Exit(1);
    }
    std::_Exit(base::detail::curlLibrary("libcurl-missing.so.4").loaded() ? 2 : 0);
}

TEST(CurlLibrary, TextWithoutASchemeIsNoURLAndLoadsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readTextWithoutASchemeFirst(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
