// The older edition's settings: archive keys and defaults, the record of earlier SDK versions, the
// start line's description (application key masked) and the server address table.

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <gtest/gtest.h>

namespace {

using base::Value;
using namespace qly;

// Sets each of the eleven archived properties to something a default-constructed object does not
// hold, as far as the checks below show the defaults: mode 1 against 0, flags on against off, a 5
// MB budget against 20 MB. A property lost on the way through the archive then shows as a
// difference.
std::shared_ptr<QLYSettings> fullSettings() {
    auto settings = std::make_shared<QLYSettings>();
    settings->setApplicationId(std::string("app-key-5678"));
    settings->setApplicationVersionName(std::string("1.0"));
    settings->setApplicationVersionCode(std::string("100"));
    settings->setQuilloryMode(1);
    settings->setDefaultUser(std::string("qa@example.com"));
    settings->setReportOnShakeEnabled(true);
    settings->setReportOnDoubleSlideEnabled(true);
    settings->setWithRovik(true);
    settings->setScreenShotsFromDoruvez(true);
    settings->setMachExceptionEnabled(true);
    settings->setPacketStorageBudget(5 * 1024 * 1024);
    return settings;
}

TEST(QLYSettings, ArchiveKeysAndRoundTrip) {
    QLYRegisterSettingsArchiveClasses();
    auto settings = fullSettings();
    auto data = base::KeyedArchiver::archivedDataWithRootObject(settings);
    ASSERT_TRUE(data);
    // Only shows that the archive is well-formed JSON; the key search below works on the raw text,
    // so the keys may sit at any depth.
    auto document = base::parseJSON(*data);
    ASSERT_TRUE(document);
    // These names are the stored format: renaming one makes settings already written unreadable
    // under it. The quotes added around each name keep "appId" from matching inside a longer word.
    for (const char* key : {"appId", "appVersionName", "appVersionCode", "quilloryMode", "defaultUser",
                            "reportOnShakeEnabled", "reportOnDoubleSlideEnabled", "withRovik", "screenShotsFromDoruvez",
                            "machExceptionEnabled", "packetStorageBudget"})
        EXPECT_NE(data->find(std::string("\"") + key + "\""), std::string::npos) << key;

    // The cast gives null if the archive comes back as another class, so the assertion after it
    // also checks the restored type.
    auto back = std::dynamic_pointer_cast<QLYSettings>(base::KeyedUnarchiver::unarchiveObjectWithData(*data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->applicationId(), "app-key-5678");
    EXPECT_EQ(back->applicationVersionName(), "1.0");
    EXPECT_EQ(back->applicationVersionCode(), "100");
    EXPECT_EQ(back->quilloryMode(), 1);
    EXPECT_EQ(back->defaultUser(), "qa@example.com");
    EXPECT_TRUE(back->isReportOnShakeEnabled());
    EXPECT_TRUE(back->isReportOnDoubleSlideEnabled());
    EXPECT_TRUE(back->withRovik());
    EXPECT_TRUE(back->screenShotsFromDoruvez());
    // This getter returns the value given to setMachExceptionEnabled and stored under
    // "machExceptionEnabled", despite its different spelling.
    EXPECT_TRUE(back->isMathExceptionEnabled());
    EXPECT_EQ(back->packetStorageBudget(), 5 * 1024 * 1024);

    // An archive of an earlier version without "machExceptionEnabled" reads it as off, and
    // without "packetStorageBudget" gets the default budget.
    auto older = std::make_shared<QLYSettings>();
    older->setApplicationId(std::string("k"));
    auto olderData = base::KeyedArchiver::archivedDataWithRootObject(older);
    ASSERT_TRUE(olderData);
    auto trimmed = base::parseJSON(*olderData).value();
    // Calls itself for every nested object and array, hence the std::function with a name to call.
    // Both keys are erased before the loop over the children starts, because erasing during it
    // would invalidate the iteration.
    std::function<void(Value&)> strip = [&](Value& v) {
        if (v.is_object()) {
            v.erase("machExceptionEnabled");
            v.erase("packetStorageBudget");
            for (auto& [k, child] : v.items()) strip(child);
        } else if (v.is_array()) {
            for (auto& child : v) strip(child);
        }
    };
    strip(trimmed);
    // The object never set either property, so its archive could hold the very values expected
    // below. This search shows the key is gone and the "off" comes from its absence.
    EXPECT_EQ(base::toJSONString(trimmed).find("machExceptionEnabled"), std::string::npos);
    auto olderBack = std::dynamic_pointer_cast<QLYSettings>(
        base::KeyedUnarchiver::unarchiveObjectWithData(base::toJSONString(trimmed)));
    ASSERT_TRUE(olderBack);
    EXPECT_FALSE(olderBack->isMathExceptionEnabled());
    EXPECT_EQ(olderBack->packetStorageBudget(), QLYSettings::DefaultPacketStorageBudget);
    EXPECT_EQ(olderBack->applicationId(), "k");

    QLYSettings plain;
    EXPECT_EQ(plain.quilloryMode(), 0);
    EXPECT_FALSE(plain.isReportOnShakeEnabled());
    EXPECT_FALSE(plain.applicationId());
    // Written out as 20 MB instead of through DefaultPacketStorageBudget, so that a changed
    // constant is noticed here; the comparison with the stripped archive would simply follow it.
    EXPECT_EQ(plain.packetStorageBudget(), 20 * 1024 * 1024);
}

TEST(QLYSettings, EarlierRecordConvertsThroughTheModeTable) {
    QLYRegisterSettingsArchiveClasses();
    auto info = std::make_shared<QLYApplicationInfo>();
    info->applicationId = "id";
    info->applicationVersionName = "2.0";
    info->applicationVersionCode = "200";
    info->quilloryMode = QLYQuilloryModeMarket;
    info->withRovik = true;
    info->shakeGestureEnabled = true;
    auto data = base::KeyedArchiver::archivedDataWithRootObject(info);
    ASSERT_TRUE(data);
    auto back = std::dynamic_pointer_cast<QLYApplicationInfo>(base::KeyedUnarchiver::unarchiveObjectWithData(*data));
    ASSERT_TRUE(back);

    // The conversion renames and translates: shakeGestureEnabled becomes reportOnShakeEnabled, and
    // the mode's text becomes a number, here 1. What the record was not given comes out off or
    // empty.
    QLYSettings settings(*back);
    EXPECT_EQ(settings.applicationId(), "id");
    EXPECT_EQ(settings.fullApplicationVersion(), "2.0 (200)");
    EXPECT_EQ(settings.quilloryMode(), 1);
    EXPECT_TRUE(settings.withRovik());
    EXPECT_TRUE(settings.isReportOnShakeEnabled());
    EXPECT_FALSE(settings.isReportOnDoubleSlideEnabled());
    EXPECT_FALSE(settings.defaultUser());
    EXPECT_FALSE(settings.screenShotsFromDoruvez());

    // Mode 1 prints as QA_MODE in description(), yet the conversion does not accept that text as a
    // record's mode: the constructor throws instead of falling back to a default.
    back->quilloryMode = "QA_MODE";
    try {
        QLYSettings refused(*back);
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "Quillory: wrong start mode");
    }
}

TEST(QLYSettings, DescriptionMasksTheKey) {
    // The address is shared by the whole process and is part of the description. It is put back at
    // the end because HostTable expects the production entry before any call of setHostUrl.
    QLYHost::setHostUrl("https://qa.example");
    auto settings = fullSettings();
    EXPECT_EQ(settings->fullApplicationVersion(), "1.0 (100)");
    // The whole line is compared, separators included. Of "app-key-5678" only the last four
    // characters follow the stars, flags print as 1 and mode 1 as QA_MODE.
    EXPECT_EQ(
        settings->description(),
        "<QLYSettings: applicationId=****5678, applicationVersionName=1.0, applicationVersionCode=100, "
        "defaultUser=qa@example.com, reportOnShakeEnabled=1, reportOnDoubleSlideEnabled=1, withRovik=1, "
        "screenShotsFromDoruvez=1, machExceptionEnabled=1, quilloryHostUrl=https://qa.examplequilloryMode=QA_MODE, "
        "quilloryVersion=1900, >");
    // With three characters, showing the last four would show the entire key, so a key this short
    // leaves only the stars.
    settings->setApplicationId(std::string("abc"));
    EXPECT_NE(settings->description().find("applicationId=****, "), std::string::npos);
    EXPECT_EQ(settings->description().find("abc"), std::string::npos);
    QLYHost::setHostUrl(QLYHost::ProductionServerURL);
}

TEST(QLYSettings, HostTable) {
    EXPECT_EQ(QLYHost::hostUrl(), QLYHost::ProductionServerURL) << "without setHostUrl the production entry";
    const auto& table = QLYHost::environments();
    EXPECT_EQ(table.at(0), QLYHost::TestServerURL);
    EXPECT_EQ(table.at(1), table.at(2));
    EXPECT_EQ(table.at(3), "");
    // Entry 3 is left out because it is empty. Searching backwards from position 0 can match only
    // at the start, which makes this a prefix test.
    for (int key : {0, 1, 2}) EXPECT_EQ(table.at(key).rfind("https://", 0), 0u);
    QLYHost::setHostUrl("https://127.0.0.1:1");
    EXPECT_EQ(QLYHost::hostUrl(), "https://127.0.0.1:1");
}

}  // namespace
