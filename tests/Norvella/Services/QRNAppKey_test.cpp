/*
 * Checks how an application key is summed, taken apart and turned into settings. A key of
 * lower-case hex digits alone is standard and changes nothing but the application id. Any other
 * key is split at the letters g to z into a version, an identifier, metadata and an Adler-32
 * checksum over all the text before it, so editing a key in the tables means working out its
 * checksum again. The parser then reads the first metadata entry as the server type and the second
 * as the configuration, and applies them if both are in range.
 */
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/AppKey/QRNAPIKeyParser.h"
#include "Norvella/Services/AppKey/QRNAdler32.h"
#include "Norvella/Services/AppKey/QRNAppKey.h"
#include "tests/Norvella/NorvellaTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using qrn::QRNAdler32;
using qrn::QRNAPIKeyParser;
using qrn::QRNAppKey;
using qrn::QRNInternalSettings;

// Logged for a key whose checksum is right but whose version is not 1.
const std::string unsupportedLine =
    "This app key is unsupported by this SDK version. Please download the latest Norvella SDK.";
// Logged for a version 1 key whose metadata is out of range or too short. A wrong checksum logs
// neither line.
const std::string invalidLine = "This app key is invalid. Please contact your application administrator.";

TEST(QRNAdler32, KnownVectors) {
    struct Case {
        std::string input;
        uint32_t sum;
        std::string hex;
    };
    // The low half is 1 plus the sum of the bytes, the high half the sum of the low half's values
    // after each byte, both modulo 65521. For "abc" the low half is 1+97+98+99 = 295 = 0x127 and
    // the high half 98+196+295 = 589 = 0x24d. The hex text has no leading zeros, hence "24d0127".
    // For the 5553 bytes the low half is 1+5553*255 = 1416016, which leaves 40075 = 0x9c8b.
    const std::vector<Case> cases = {
        {"", 1, "1"},
        {"a", 0x00620062, "620062"},
        {"abc", 0x024d0127, "24d0127"},
        {"Wikipedia", 0x11e60398, "11e60398"},
        {"message digest", 0x29750586, "29750586"},
        // Longer than one reduction block of 5552 bytes, all bytes at their largest.
        {std::string(10000, '\xff'), 0xb623eb2b, "b623eb2b"},
        {std::string(5553, '\xff'), 2385091723u, "8e299c8b"},
    };
    // One object serves all the cases, so a sum carried over from one input to the next would
    // show.
    QRNAdler32 adler;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(adler.adler32(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size()), c.sum);
        EXPECT_EQ(adler.hexadecimalChecksumForString(c.input), c.hex);
        EXPECT_EQ(adler.checksumForString(c.input), std::to_string(c.sum));
    }
    // No bytes leave the starting value 1, and with a length of zero a null pointer is accepted.
    EXPECT_EQ(adler.adler32(nullptr, 0), 1u);
}

TEST(QRNAppKey, Grammar) {
    struct Case {
        std::string key;
        bool standard;
        std::vector<std::string> components;
        std::string withoutChecksum;
        bool valid;
        // Set for valid keys only: 0 for a standard key, otherwise the first component. A key that
        // begins with "1" but fails its checksum has no version.
        std::optional<uint32_t> version;
        std::optional<std::vector<std::string>> metadata;
    };
    // The checksum covers the separator in front of it. For "1ga1b2c3g0g1g" the bytes add up to
    // 1002, so the low half is 1003 = 0x3eb and the high half 6941 = 0x1b1d, together 1b1d03eb. In
    // the last case 8620226 is the right sum for "1ga1b2g", so that key fails for its three
    // components alone.
    const std::vector<Case> cases = {
        {"0123abcdef", true, {"0123abcdef"}, "0123abcdef", true, 0, std::nullopt},
        {"", true, {""}, "", true, 0, std::nullopt},
        {"1gu6g0g6f1f7r4w2w19cp",
         false,
         {"1", "a1b2c3", "0", "1", "1b1d03eb"},
         "1ga1b2c3g0g1g",
         true,
         1,
         std::vector<std::string>{"0", "1"}},
        // Any letter g-z separates; two in a row give an empty component.
        {"1za1b2c3m0k2s1c390415",
         false,
         {"1", "a1b2c3", "0", "2", "1c390415"},
         "1za1b2c3m0k2s",
         true,
         1,
         std::vector<std::string>{"0", "2"}},
        {"1ga1b2c3gg1g17a103bb",
         false,
         {"1", "a1b2c3", "", "1", "17a103bb"},
         "1ga1b2c3gg1g",
         true,
         1,
         std::vector<std::string>{"", "1"}},
        // Upper-case hex is not standard and, with no separator, one component: not valid.
        {"ABCDEF", false, {"ABCDEF"}, "ABCDEF", false, std::nullopt, std::nullopt},
        {"1-a1b2-0-1-ff", false, {"1-a1b2-0-1-ff"}, "1-a1b2-0-1-ff", false, std::nullopt, std::nullopt},
        // The checksum must be exactly lower-case and without leading zeros.
        {"1ga1b2c3g0g1g1B1D03EB",
         false,
         {"1", "a1b2c3", "0", "1", "1B1D03EB"},
         "1ga1b2c3g0g1g",
         false,
         std::nullopt,
         std::nullopt},
        {"1ga1b2c3g0g1g01b1d03eb",
         false,
         {"1", "a1b2c3", "0", "1", "01b1d03eb"},
         "1ga1b2c3g0g1g",
         false,
         std::nullopt,
         std::nullopt},
        {"1ga1b2g8620226", false, {"1", "a1b2", "8620226"}, "1ga1b2g", false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QRNAppKey key(c.key);
        EXPECT_EQ(key.isStandardAppKey(), c.standard);
        EXPECT_EQ(key.components(), c.components);
        EXPECT_EQ(key.appKeyWithoutChecksum(), c.withoutChecksum);
        EXPECT_EQ(key.isValid(), c.valid);
        EXPECT_EQ(key.version(), c.version);
        EXPECT_EQ(key.metadata(), c.metadata);
        // Having a checksum does not mean that it matches: any key that is not standard reports
        // one, even "ABCDEF" with its single component.
        EXPECT_EQ(key.checksum().has_value(), !c.standard);
    }
}

// The settings a key produces, from settings whose values show whether anything was touched.
TEST(QRNAPIKeyParser, KeysAgainstTheSettingsTheyProduce) {
    struct Case {
        const char* what;
        std::string key;
        bool betaEnabled;
        // 1 is market mode and 0 QA mode. Configuration 2 sets 0 and also turns beta and feedback
        // on and the testing service off.
        long long mode;
        bool withRovik;
        bool withFeedback;
        // Keys can set 0 or 1, so a 7 after the parse means that nothing was written. The key with
        // configuration 3 has the acceptable server type 0 and still leaves 7, which shows that
        // both entries are checked before either is applied.
        long long serverType;
        std::optional<std::string> logLine;
    };
    // Before every parse: market mode, beta off, testing service on, feedback off, server type 7.
    const std::vector<Case> cases = {
        {"standard", "0123456789abcdef", false, 1, true, false, 7, std::nullopt},
        {"empty key is standard", "", false, 1, true, false, 7, std::nullopt},
        {"v1 configuration 1, server 0", "1gu6g0g6f1f7r4w2w19cp", false, 1, true, false, 0, std::nullopt},
        {"v1 configuration 2 forces QA mode", "1ga1b2c3g0g2g1b1f03ec", true, 0, false, true, 0, std::nullopt},
        {"v1 configuration 0, server 1", "1gd4m2i9w5q3w7f3t57er", false, 1, true, false, 1, std::nullopt},
        {"v1 other separators", "1za1b2c3m0k2s1c390415", true, 0, false, true, 0, std::nullopt},
        {"v1 extra metadata ignored", "1ga1b2c3g1g2g5g23ce0489", true, 0, false, true, 1, std::nullopt},
        {"v1 empty server type applies no server type", "1ga1b2c3gg1g17a103bb", false, 1, true, false, 7, std::nullopt},
        {"bad checksum", "1ga1b2c3g0g2g1b1f03ed", false, 1, true, false, 7, std::nullopt},
        {"upper-case checksum", "1ga1b2c3g0g1g1B1D03EB", false, 1, true, false, 7, std::nullopt},
        {"too few components", "1ga1b2g8620226", false, 1, true, false, 7, std::nullopt},
        {"upper-case hex", "ABCDEF0123", false, 1, true, false, 7, std::nullopt},
        {"dashes are no separators", "1-a1b2-0-1-ff", false, 1, true, false, 7, std::nullopt},
        {"unsupported version", "2ga1b2c3g0g1g1b2a03ec", false, 1, true, false, 7, unsupportedLine},
        {"server type 2", "1ga1b2c3g2g1g1b2503ed", false, 1, true, false, 7, invalidLine},
        {"configuration 3", "1ga1b2c3g0g3g1b2103ed", false, 1, true, false, 7, invalidLine},
        {"one metadata entry", "1ga1b2c3g0g13ae0353", false, 1, true, false, 7, invalidLine},
    };
    QRNAPIKeyParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New settings for every case, since a key that is refused leaves the earlier values in
        // place. Beta is off here by default and is not set below.
        auto settings = std::make_shared<QRNInternalSettings>();
        settings->setMode(1);
        settings->setWithRovik(true);
        settings->setWithFeedback(false);
        settings->setServerType(7);
        // Captured after the setters, so the lines belong to the parse alone.
        qrntest::LogCapture log;
        parser.parserPropertiesFromKey(c.key, *settings);
        // The whole key is stored as the application id, checksum included, even when the key is
        // refused.
        EXPECT_EQ(settings->applicationId(), c.key);
        EXPECT_EQ(settings->betaEnabled(), c.betaEnabled);
        EXPECT_EQ(settings->mode(), c.mode);
        EXPECT_EQ(settings->withRovik(), c.withRovik);
        EXPECT_EQ(settings->withFeedback(), c.withFeedback);
        EXPECT_EQ(settings->serverType(), c.serverType);
        if (c.logLine) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{*c.logLine});
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST(QRNAPIKeyParser, ConfigurationOneLeavesAnEarlierBetaFlagOff) {
    auto settings = std::make_shared<QRNInternalSettings>();
    // The table above starts each case with beta off, so it could not tell clearing the flag from
    // leaving it alone.
    settings->setBetaEnabled(true);
    QRNAPIKeyParser().parserPropertiesFromKey("1gu6g0g6f1f7r4w2w19cp", *settings);
    EXPECT_FALSE(settings->betaEnabled());
}

TEST(QRNAPIKeyParser, NoKeyLeavesNoApplicationId) {
    auto settings = std::make_shared<QRNInternalSettings>();
    settings->setApplicationId("earlier");
    qrntest::LogCapture log;
    QRNAPIKeyParser().parserPropertiesFromKey(std::nullopt, *settings);
    // No key removes an earlier id, while an empty key is a standard one and is stored as an empty
    // id.
    EXPECT_EQ(settings->applicationId(), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

TEST(QRNAPIKeyParser, BuiltByAnInjectorUsesItsFactoryForTheKey) {
    auto injector = di::createInjector(nullptr);
    auto parser = injector->getObject<QRNAPIKeyParser>();
    ASSERT_TRUE(parser);
    // These checks stop the test, because the factory is used directly below.
    ASSERT_TRUE(parser->factory);
    ASSERT_TRUE(parser->metaDataHandlerFactory);
    auto key = parser->factory->getObject<QRNAppKey>(std::string("1gd4m2i9w5q3w7f3t57er"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->appKeyString(), "1gd4m2i9w5q3w7f3t57er");

    // Parses with the injected parser as well, so the key has to come through its factory with the
    // metadata intact: "1" and "0" give server type 1.
    auto settings = std::make_shared<QRNInternalSettings>();
    parser->parserPropertiesFromKey("1gd4m2i9w5q3w7f3t57er", *settings);
    EXPECT_EQ(settings->serverType(), 1);
}

}  // namespace
