// The older edition's utilities: the debug log switch and its prefixes, timestamps, digests, the
// version code, the start-mode table, the device id in the keychain and the image helpers.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Services/KeychainAccess.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYAppSpecificUDID.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"
#include "tests/Quillory/Shared/Utility/QLYDebugLogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qly::QLYUtilities;

using qlytest::EnvironmentSwitch;
using qlytest::LogLines;

TEST(QLYDebugLog, PrintsOnlyWhileTheSwitchIsYES) {
    // A null `value` stands for an unset variable. The match is exact, so lower-case "yes" leaves
    // the log silent just as "NO" does.
    struct Case {
        const char* value;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, {}},
        {"NO", {}},
        {"yes", {}},
        {"YES", {"[QLY]Starting 3", "[NET]sent 4"}},
    };
    for (const auto& c : cases) {
        // Declared before the capture, so at the end of each round the log hook goes first and the
        // variable is unset after it. No round sees the value of the one before.
        EnvironmentSwitch debug("QLY_DEBUG", c.value);
        LogLines log;
        qly::QLYLog("Starting %d", 3);
        // `%@` is given a plain int here and must print it as text, giving "sent 4" behind the
        // network prefix.
        qly::QLYNetLog("sent %@", 4);
        EXPECT_EQ(log.lines(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(QLYUtilities, TimestampsDigestsAndTheEnableSwitch) {
    // The virtual clock pins the time, so the text can be compared exactly: the quarter second
    // appears with six decimals, as .250000.
    base::VirtualClock clock(1700000000.25);
    EXPECT_EQ(QLYUtilities::getUTCTimestamp(), "1700000000.250000");

    EXPECT_EQ(QLYUtilities::md5HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(QLYUtilities::md5HexDigest("Quillory"), QLYUtilities::md5HexDigest("Quillory"));
    // Bytes above 0x7f check that each digest byte still becomes two lower-case digits, 16 bytes
    // giving 32 characters. The `t` ends the hex escape before it, as it is not a hex digit.
    const std::string digest = QLYUtilities::md5HexDigest("\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);

    for (const auto& [value, enabled] :
         std::vector<std::pair<const char*, bool>>{{nullptr, false}, {"NO", false}, {"1", false}, {"YES", true}}) {
        EnvironmentSwitch on("QLY_ENABLED", value);
        EXPECT_EQ(QLYUtilities::isQlyEnabled(), enabled) << (value ? value : "(unset)");
    }
    // The differences are 3 and 4, so the distance is the square root of 9 + 16.
    EXPECT_DOUBLE_EQ(qly::QLYDistanceBetweenPoints({1, 2}, {4, 6}), 5.0);
}

TEST(QLYUtilities, VersionCodesAndTheirLoggedComplaint) {
    std::vector<std::shared_ptr<qly::QLYLogObject>> logged;
    auto owner = std::make_shared<base::Object>();
    // The callback holds `logged` by reference, so the observer is removed further down while that
    // vector is still alive. Objects of other types posted under this name are passed over by the
    // cast.
    base::NotificationCenter::defaultCenter().addObserver(
        owner,
        [&](const base::Notification& n) {
            if (auto line = std::dynamic_pointer_cast<qly::QLYLogObject>(n.object())) logged.push_back(line);
        },
        qly::QLYLogDataObjectNotification);

    struct Case {
        const char* version;
        const char* code;
        bool complains;
    } cases[] = {
        {"12", "12", false},       {"1.2.3", "1002003", false}, {"10.20.300.4", "10020300004", false},
        {"1.2.3.4.5", "-1", true}, {"1.a", "-1", true},         {"1.2345", "-1", true},
        {"1..2", "-1", true},
    };
    for (const auto& c : cases) {
        logged.clear();
        EXPECT_EQ(QLYUtilities::createVersionCode(c.version), c.code) << c.version;
        // No loop is run before this count, so the complaint has to be posted during the call
        // itself, and once per bad version.
        ASSERT_EQ(logged.size(), c.complains ? 1u : 0u) << c.version;
        if (!c.complains) continue;
        EXPECT_EQ(logged[0]->logLevel(), qly::QLYLogLevelInfo);
        EXPECT_EQ(
            logged[0]->message(),
            std::string("Quillory requires CFBundleVersion field with format xxx.xxx.xxx.xxx. Given: ") + c.version);
        ASSERT_TRUE(logged[0]->debugInfo());
        EXPECT_EQ(logged[0]->debugInfo()->method(), "raiseVersionExceptionLog:");
    }
    base::NotificationCenter::defaultCenter().removeObserver(owner.get());

    EXPECT_TRUE(QLYUtilities::checkIsAlphaNumeric("0123"));
    // Going by these two cases, digits pass and a letter is refused, whatever the name suggests.
    EXPECT_FALSE(QLYUtilities::checkIsAlphaNumeric("12a"));
}

TEST(QLYUtilities, StartModeTable) {
    EXPECT_EQ(QLYUtilities::stringQuilloryModeToNumber(std::string(qly::QLYQuilloryModeQA)), 0);
    EXPECT_EQ(QLYUtilities::stringQuilloryModeToNumber(std::string(qly::QLYQuilloryModeSilent)), 1);
    // Silent and market share the number 1, so the number alone cannot be turned back into the
    // mode string.
    EXPECT_EQ(QLYUtilities::stringQuilloryModeToNumber(std::string(qly::QLYQuilloryModeMarket)), 1);
    // A missing mode, an unknown one and an empty one all raise; none falls back to a default
    // mode.
    for (const auto& mode : std::vector<std::optional<std::string>>{std::nullopt, "QA_MODE", ""}) {
        try {
            QLYUtilities::stringQuilloryModeToNumber(mode);
            ADD_FAILURE() << mode.value_or("(none)");
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.name(), "Quillory: wrong start mode");
        }
    }
}

TEST(QLYUtilities, ExecutableFacts) {
    const std::string uuid = QLYUtilities::applicationImageUUID();
    EXPECT_EQ(uuid, QLYUtilities::applicationImageUUID()) << "cached";
    // Looks at the characters alone: lower-case hex without hyphens. The length is left open.
    EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef"), std::string::npos) << uuid;
    EXPECT_FALSE(QLYUtilities::architectureName().empty());
    EXPECT_GE(QLYUtilities::systemVersion(), 10000u);
}

TEST(QLYUtilities, MergingScalingAndGradients) {
    // A 2 x 2 point image at scale 2, its top left quarter red; a 2 x 2 pixel one, its left half blue.
    gfx::beginImageContext({2, 2}, false, 2.0);
    gfx::currentContext()->setFillColor({1, 0, 0, 1});
    // The rectangle is in points, so at scale 2 it fills all 4 x 4 pixels with red.
    gfx::currentContext()->fillRect({{0, 0}, {2, 2}});
    auto red = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    gfx::beginImageContext({2, 2}, false, 1.0);
    gfx::currentContext()->setFillColor({0, 0, 1, 1});
    // One point wide at scale 1, so pixel column 0 is blue and column 1 stays unpainted; the
    // context is not opaque, which lets the red show through there after the merge.
    gfx::currentContext()->fillRect({{0, 0}, {1, 2}});
    auto halfBlue = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    // The first image sets the size and scale of the result: 2 points at scale 2 give 4 pixels.
    // The blue half is stretched over columns 0 and 1, which is why column 0 reads blue and column
    // 3 pure red.
    auto merged = QLYUtilities::mergeImages({red, halfBlue});
    ASSERT_TRUE(merged);
    EXPECT_DOUBLE_EQ(merged->scale(), 2.0);
    EXPECT_EQ(merged->pixelWidth(), 4);
    EXPECT_EQ(merged->colorAt(0, 0).blue, 1.0) << "the second image over the first, stretched to its size";
    EXPECT_EQ(merged->colorAt(3, 0).red, 1.0);
    EXPECT_EQ(merged->colorAt(3, 0).blue, 0.0);
    EXPECT_FALSE(QLYUtilities::mergeImages({}));

    // The size is in points and the source's scale is kept, so 4 x 1 points become 8 x 2 pixels.
    // The square source is not held to its proportions.
    auto scaled = QLYUtilities::scaleImage(red, {4, 1}, true);
    ASSERT_TRUE(scaled);
    EXPECT_DOUBLE_EQ(scaled->scale(), 2.0);
    EXPECT_EQ(scaled->pixelWidth(), 8);
    EXPECT_EQ(scaled->pixelHeight(), 2);

    // A gradient needs at least two colours; a single one raises.
    EXPECT_THROW(QLYUtilities::drawGradientFromPoint({0, 0}, {1, 0}, {gfx::Color(1, 0, 0)}), base::Exception);
    gfx::beginImageContext({10, 1}, true, 1.0);
    QLYUtilities::drawGradientFromPoint({0, 0}, {10, 0}, {gfx::Color(1, 0, 0), gfx::Color(0, 0, 1)});
    auto gradient = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    ASSERT_TRUE(gradient);
    // The bounds are loose because a pixel does not lie exactly on an end point: the centre of the
    // first is at 0.5 of 10, where a linear blend has about 0.95 red.
    EXPECT_GT(gradient->colorAt(0, 0).red, 0.8);
    EXPECT_GT(gradient->colorAt(9, 0).blue, 0.8);
}

class QLYAppSpecificUDIDTest : public testsupport::TempHomeTest {};

TEST_F(QLYAppSpecificUDIDTest, OneIdUntilCleared) {
    qly::QLYAppSpecificUDID udid;
    const std::string first = udid.applicationUDID().value_or("");
    // 32 hex digits and four hyphens. A missing id becomes an empty string above and fails here.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << first;
    // A fresh object has to find the same id, so it cannot come from a value cached in `udid`.
    EXPECT_EQ(qly::QLYAppSpecificUDID().applicationUDID(), first) << "kept in the keychain";
    std::string stored;
    ASSERT_EQ(sys::keychainAccess()->copyItemData(qly::QLYAppSpecificUDID::KeychainServiceIdentifier, stored),
              sys::KeychainSuccess);
    EXPECT_EQ(stored, first);

    udid.clearUDID();
    // The same object is asked again after clearing, so it must not hold on to the old id; the new
    // one then stays stable in its turn.
    const std::string second = udid.applicationUDID().value_or("");
    EXPECT_NE(second, first);
    EXPECT_EQ(udid.applicationUDID(), second);
}

}  // namespace
