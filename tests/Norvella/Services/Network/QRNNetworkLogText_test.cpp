#include "Norvella/Services/Network/QRNNetworkLogText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a console line shows of an answer's body: never a session key, whether or not it parses.
TEST(QRNNetworkLogText, ABodyShowsNoSecretWhetherOrNotItParses) {
    struct Case {
        const char* name;
        std::string body;
        std::string shown;
    };
    const Case cases[] = {
        {"a document", R"({"status":"OK","session_key":"k-123"})", R"({"status":"OK","session_key":"<hidden>"})"},
        {"an answer cut short", R"({"status":"OK","session_key":"k-123)", "<35 bytes>"},
        {"text naming the application key", "application_key=abcdef123456", "<28 bytes>"},
        {"a proxy's page", "<html><body>502 Bad Gateway</body></html>", "<html><body>502 Bad Gateway</body></html>"},
        {"bytes that are not UTF-8", std::string("\xff\xfe", 2), "<2 bytes>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qrn::QRNBodyTextForLog(c.body), c.shown);
    }
}

}  // namespace
