#include "Norvella/Model/Settings/NSUserDefaults+QRNAdditions.h"
#include "Norvella/Model/Settings/QLYSettings.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Model/Settings/QRNSettingsRedaction.h"
#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Model/Settings/ZEVInternalSettings.h"
#include "Norvella/Services/AppKey/QRNAPIKeyParser.h"
#include "Norvella/Utility/QRNMethodTable.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "tests/Norvella/NorvellaTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using qrn::QRNInternalSettings;
using qrn::ZEVInternalSettings;

std::string lockLine(const std::string& property) {
    return "Cannot change the " + property + " setting. It's value has been applied from info.plist file";
}

TEST(QRNInternalSettings, ModeIsClampedAtOne) {
    struct Case {
        long long given;
        long long stored;
    };
    const std::vector<Case> cases = {{0, 0}, {1, 1}, {2, 1}, {5, 1}, {LLONG_MAX, 1}, {-1, -1}, {LLONG_MIN, LLONG_MIN}};
    auto settings = std::make_shared<QRNInternalSettings>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        settings->setMode(c.given);
        EXPECT_EQ(settings->mode(), c.stored);
    }
}

TEST(QRNInternalSettings, ValuesAfterInit) {
    auto s = std::make_shared<QRNInternalSettings>();
    EXPECT_EQ(s->applicationId(), std::nullopt);
    EXPECT_EQ(s->applicationVersionName(), "1");
    EXPECT_EQ(s->applicationVersionCode(), "1");
    EXPECT_EQ(s->fullApplicationVersion(), "1 (1)");
    EXPECT_TRUE(s->isReportOnShakeEnabled());
    EXPECT_FALSE(s->screenShotsFromDoruvez());
    EXPECT_FALSE(s->isMathExceptionEnabled());
    EXPECT_FALSE(s->withRovik());
    EXPECT_TRUE(s->withFeedback());
    EXPECT_FALSE(s->betaEnabled());
    EXPECT_FALSE(s->pushLogOnlyOnIssueOrCrash());
    EXPECT_EQ(s->crashReporterSymbolicationStrategy(), 0u);
    EXPECT_TRUE(s->ZEVEnabled());
    EXPECT_EQ(s->mode(), 0);
    EXPECT_EQ(s->serverType(), 0);
    EXPECT_EQ(s->settingsImplementation(), s);
    s->setApplicationVersionName("2.3");
    s->setApplicationVersionCode("230");
    EXPECT_EQ(s->fullApplicationVersion(), "2.3 (230)");
}

TEST(QRNInternalSettings, ArchiveKeepsTheHostValuesThePushFlagAndTheMode) {
    auto s = std::make_shared<QRNInternalSettings>();
    s->setApplicationId("0123abcd");
    s->setDefaultUser("tester@example.com");
    s->setServerURL("https://qa.example.com");
    s->setReportOnShakeEnabled(false);
    s->setWithRovik(true);
    s->setMachExceptionEnabled(true);
    s->setMode(1);
    s->setPushLogOnlyOnIssueOrCrash(true);
    s->setLibraryVersionNumber(2249);
    s->setRequestNorvellaMode("MARKET_MODE");

    auto bytes = base::KeyedArchiver::archivedDataWithRootObject(s);
    ASSERT_TRUE(bytes);
    // The version name and code are unset: nothing of them is archived.
    EXPECT_EQ(bytes->find("appVersionName"), std::string::npos);
    auto back = std::dynamic_pointer_cast<QRNInternalSettings>(base::KeyedUnarchiver::unarchiveObjectWithData(*bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->applicationId(), "0123abcd");
    EXPECT_EQ(back->defaultUser(), "tester@example.com");
    EXPECT_EQ(back->serverURL(), "https://qa.example.com");
    EXPECT_FALSE(back->isReportOnShakeEnabled());
    EXPECT_TRUE(back->withRovik());
    EXPECT_TRUE(back->isMathExceptionEnabled());
    EXPECT_EQ(back->mode(), 1);
    EXPECT_TRUE(back->pushLogOnlyOnIssueOrCrash());
    EXPECT_EQ(back->applicationVersionName(), "1");
    // What is not archived reads as zero.
    EXPECT_FALSE(back->withFeedback());
    EXPECT_EQ(back->libraryVersionNumber(), 0);
    EXPECT_EQ(back->requestNorvellaMode(), std::nullopt);
}

TEST(QRNInternalSettings, ArchiveWithMissingOrOddValues) {
    auto empty = std::dynamic_pointer_cast<QRNInternalSettings>(
        base::KeyedUnarchiver::unarchiveObjectWithData(R"({"$class":"QRNInternalSettings"})"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isReportOnShakeEnabled());  // a missing flag reads as NO
    EXPECT_EQ(empty->mode(), 0);
    auto odd = std::dynamic_pointer_cast<QRNInternalSettings>(
        base::KeyedUnarchiver::unarchiveObjectWithData(R"({"$class":"QRNInternalSettings","mode":5})"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->mode(), 1);
}

TEST(QRNSettingsFacades, PassThroughToOneInternalObject) {
    auto facade = std::make_shared<qrn::TQDSettings>();
    auto internal = facade->settingsImplementation();
    EXPECT_EQ(facade->settingsImplementation(), internal);
    EXPECT_EQ(facade->settings()->settingsImplementation(), internal);
    facade->setMode(2);
    facade->setServerURL("https://qa.example.com");
    facade->setBetaEnabled(true);
    facade->setServerType(1);
    EXPECT_EQ(internal->mode(), 1);
    EXPECT_EQ(internal->serverURL(), "https://qa.example.com");
    EXPECT_TRUE(internal->betaEnabled());
    EXPECT_EQ(facade->serverType(), 1);
    EXPECT_EQ(facade->description(), internal->description());
}

TEST(QRNSettingsFacades, OlderEditionNames) {
    auto facade = std::make_shared<qrn::QLYSettings>();
    auto internal = facade->settingsImplementation();
    facade->setWithRovik(true);
    EXPECT_FALSE(facade->withRovik());
    EXPECT_FALSE(internal->withRovik());
    facade->setReportOnDoubleSlideEnabled(true);
    EXPECT_FALSE(facade->isReportOnDoubleSlideEnabled());
    facade->setQuilloryMode(3);
    EXPECT_EQ(internal->mode(), 1);
    EXPECT_EQ(facade->quilloryMode(), 1);
}

class FacadeProvider {
public:
    explicit FacadeProvider(std::shared_ptr<base::Object> facade) {
        QRNInternalSettings::setFacadeSettingsProvider([facade] { return facade; });
    }
    ~FacadeProvider() { QRNInternalSettings::setFacadeSettingsProvider(nullptr); }
};

TEST(QRNInternalSettings, DescriptionNamesTheFacadeAndHidesSecrets) {
    auto facade = std::make_shared<qrn::TQDSettings>();
    auto s = facade->settingsImplementation();
    s->setApplicationId("1ga1b2c3g0g1g1b1d03eb");
    s->setServerURL("https://tester:s3cret@qa.example.com:8443/api");
    s->setDefaultUser("tester@example.com");
    s->setRequestNorvellaMode("MARKET_MODE");
    s->setLibraryVersionNumber(2249);
    {
        FacadeProvider provider(facade);
        EXPECT_EQ(facade->description(),
                  "<TQDSettings: applicationId=****03eb, applicationVersionName=1, applicationVersionCode=1, "
                  "defaultUser=tester@example.com, reportOnShakeEnabled=1, screenShotsFromDoruvez=0, "
                  "machExceptionEnabled=0, norvellaServerURL=https://qa.example.com:8443/api, "
                  "norvellaMode=MARKET_MODE, norvellaVersion=2249>");
    }
    auto bare = std::make_shared<QRNInternalSettings>();
    EXPECT_EQ(bare->description(),
              "<(null): applicationId=(null), applicationVersionName=1, applicationVersionCode=1, defaultUser=(null), "
              "reportOnShakeEnabled=1, screenShotsFromDoruvez=0, machExceptionEnabled=0, norvellaServerURL=(null), "
              "norvellaMode=(null), norvellaVersion=0>");
}

TEST(QRNSettingsRedaction, KeysAndAddresses) {
    struct KeyCase {
        std::optional<std::string> key;
        std::optional<std::string> shown;
    };
    const std::vector<KeyCase> keys = {
        {std::nullopt, std::nullopt},
        {"", "****"},
        {"abcd", "****"},
        {"abcde", "****bcde"},
        {"0123456789abcdef", "****cdef"},
        {"key-\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "****\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
    };
    for (const auto& c : keys) EXPECT_EQ(qrn::QRNRedactedApplicationKey(c.key), c.shown);

    struct URLCase {
        std::optional<std::string> url;
        std::optional<std::string> shown;
    };
    const std::vector<URLCase> urls = {
        {std::nullopt, std::nullopt},
        {"https://qa.example.com", "https://qa.example.com"},
        {"https://qa.example.com/path?x=1", "https://qa.example.com/path?x=1"},
        {"https://user@qa.example.com", "https://qa.example.com"},
        {"https://user:pass@qa.example.com:8443/p", "https://qa.example.com:8443/p"},
        {"https://us/er:pa/ss@qa.example.com", "https://qa.example.com"},
        {"user:pass@qa.example.com", "qa.example.com"},
        {"https://qa.example.com/?mail=a@b.c", "https://qa.example.com/?mail=a@b.c"},
    };
    for (const auto& c : urls) EXPECT_EQ(qrn::QRNRedactedServerURL(c.url), c.shown);
}

// Settings made by the edition's holder with a property list in force.
class QRNSettingsPlistTest : public ::testing::Test {
protected:
    qrntest::EditionStrings strings;
    qrntest::LogCapture log;
};

TEST_F(QRNSettingsPlistTest, ModeFromThePropertyListIsClampedAndLocked) {
    qrntest::InfoPlist plist(base::Value{{"W2RSettingsMode", 2}});
    auto settings = std::make_shared<ZEVInternalSettings>()->settings();
    EXPECT_EQ(settings->mode(), 1);
    EXPECT_TRUE(log.contains("Settings applied from info.plist file: <mode=2>"));
    log.clear();
    settings->setMode(0);
    EXPECT_EQ(settings->mode(), 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{lockLine("mode")});
}

TEST_F(QRNSettingsPlistTest, NoKeysNoLine) {
    qrntest::InfoPlist plist(base::Value{{"CFBundleVersion", "12"}});
    auto settings = std::make_shared<ZEVInternalSettings>()->settings();
    settings->setMode(1);
    EXPECT_EQ(settings->mode(), 1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(QRNInternalSettings::propertiesMappedFromPlist().empty());
}

TEST_F(QRNSettingsPlistTest, ValuesAreConvertedToTheSetterTypes) {
    qrntest::InfoPlist plist(base::Value{{"W2RMachExceptionEnabled", "YES"},
                                         {"W2RReportOnShakeEnabled", "NO"},
                                         {"W2RSendAllNSLogToServer", 1},
                                         {"W2RSettingsMode", "0"},
                                         {"W2RDefaultUser", 42},
                                         {"W2RApplicationVersionName", "3.1"}});
    auto settings = std::make_shared<ZEVInternalSettings>()->settings();
    EXPECT_TRUE(settings->isMathExceptionEnabled());
    EXPECT_FALSE(settings->isReportOnShakeEnabled());
    EXPECT_TRUE(settings->sendAllNSLogToServer());
    EXPECT_EQ(settings->mode(), 0);
    EXPECT_EQ(settings->defaultUser(), "42");
    EXPECT_EQ(settings->applicationVersionName(), "3.1");
    EXPECT_TRUE(
        log.contains("Settings applied from info.plist file: <applicationVersionName=3.1, defaultUser=42, "
                     "reportOnShakeEnabled=NO, machExceptionEnabled=YES, sendAllNSLogToServer=1, mode=0>"));
}

TEST_F(QRNSettingsPlistTest, LocksHoldForEverySettingsObjectAndEveryWriter) {
    qrntest::InfoPlist plist(base::Value{{"W2RApplicationId", "abcdef0123456789"},
                                         {"W2RServerURL", "https://tester:s3cret@qa.example.com"}});
    auto live = std::make_shared<qrn::TQDSettings>();
    auto settings = live->settingsImplementation();
    EXPECT_EQ(settings->applicationId(), "abcdef0123456789");
    // The applied-settings line shows neither the whole key nor the address's user part.
    EXPECT_TRUE(log.contains(
        "Settings applied from info.plist file: <applicationId=****6789, serverURL=https://qa.example.com>"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cret"), std::string::npos);
    log.clear();

    // The host's write and the SDK's own (the key parser) are both refused; the key's metadata applies.
    live->setServerURL("https://other.example.com");
    qrn::QRNAPIKeyParser().parserPropertiesFromKey("1ga1b2c3g1g0g1b1f03eb", *settings);
    EXPECT_EQ(settings->serverURL(), "https://tester:s3cret@qa.example.com");
    EXPECT_EQ(settings->applicationId(), "abcdef0123456789");
    EXPECT_EQ(settings->serverType(), 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{lockLine("serverURL"), lockLine("applicationId")}));

    // Another settings object of the process is locked as well.
    auto other = std::make_shared<QRNInternalSettings>(QRNInternalSettings::PlainTag{});
    other->setServerURL("https://x.example.com");
    EXPECT_EQ(other->serverURL(), std::nullopt);

    // The setter's first body stays callable under its "__original_" name.
    qrn::QRNMethodTable::shared().invoke<void(QRNInternalSettings&, std::optional<std::string>)>(
        QRNInternalSettings::ClassName, "__original_setServerURL:", *other, std::optional<std::string>("direct"));
    EXPECT_EQ(other->serverURL(), "direct");
}

TEST_F(QRNSettingsPlistTest, ANewSettingsObjectReleasesAndRetakesTheLocks) {
    qrntest::InfoPlist plist(base::Value{{"W2RReportOnShakeEnabled", false}});
    auto first = std::make_shared<ZEVInternalSettings>()->settings();
    EXPECT_FALSE(first->isReportOnShakeEnabled());
    log.clear();

    auto second = std::make_shared<ZEVInternalSettings>()->settings();
    // Its defaults ran into the lock once, then the locks were released and taken again.
    EXPECT_EQ(log.count(lockLine("reportOnShakeEnabled")), 1u);
    EXPECT_FALSE(second->isReportOnShakeEnabled());
    EXPECT_FALSE(first->isReportOnShakeEnabled());
    log.clear();
    second->setReportOnShakeEnabled(true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{lockLine("reportOnShakeEnabled")});
}

TEST_F(QRNSettingsPlistTest, ReadingAnEarlierRunsArchiveKeepsTheLiveLocks) {
    qrntest::InfoPlist plist(base::Value{{"W2RServerURL", "https://qa.example.com"}});
    auto live = std::make_shared<ZEVInternalSettings>()->settings();
    auto bytes = base::KeyedArchiver::archivedDataWithRootObject(live);
    ASSERT_TRUE(bytes);
    auto earlier = base::KeyedUnarchiver::unarchiveObjectWithData(*bytes);
    ASSERT_TRUE(earlier);
    log.clear();
    live->setServerURL("https://other.example.com");
    EXPECT_EQ(live->serverURL(), "https://qa.example.com");
    EXPECT_EQ(log.lines(), std::vector<std::string>{lockLine("serverURL")});
    EXPECT_TRUE(QRNInternalSettings::propertiesMappedFromPlist().contains("serverURL"));
}

TEST(QRNUserDefaultsForUser, SuiteNamedByTheUser) {
    testsupport::TempHome home;
    auto mine = qrn::qrn_userDefaultsForUser(std::string("tester@example.com"));
    EXPECT_EQ(mine->suiteName(), "tester@example.com");
    mine->setString("hash", "QRNWelcomeMessageDefaultsKey");
    EXPECT_EQ(
        qrn::qrn_userDefaultsForUser(std::string("tester@example.com"))->stringForKey("QRNWelcomeMessageDefaultsKey"),
        "hash");
    EXPECT_EQ(
        qrn::qrn_userDefaultsForUser(std::string("other@example.com"))->stringForKey("QRNWelcomeMessageDefaultsKey"),
        std::nullopt);
    EXPECT_EQ(qrn::qrn_userDefaultsForUser(std::nullopt)->suiteName(), base::UserDefaults::standardSuiteName());
}

}  // namespace
