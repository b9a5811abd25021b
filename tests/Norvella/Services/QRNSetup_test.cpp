#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Services/AppKey/QRNAPIKeyParser.h"
#include "Norvella/Services/Setup/QRNEditionServers.h"
#include "Norvella/Services/Setup/QRNExceptionFactory.h"
#include "Norvella/Services/Setup/QRNLoggerConfigurator.h"
#include "Norvella/Services/Setup/QRNLoggerSetupValidator.h"
#include "Norvella/Services/Session/QRNTimestampValidator.h"
#include "Norvella/Services/Setup/QRNRegularExpressionValidator.h"
#include "Norvella/Utility/Categories/NSError+QRNAdditions.h"
#include "Platform/Components/Injection/Injector.h"
#include "tests/Norvella/NorvellaTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using qrn::QRNInternalSettings;

TEST(QRNServerURLValidator, ServerAddressPattern) {
    struct Case {
        std::optional<std::string> address;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"https://qa.example.com", true},
        {"http://qa.example.com", true},
        {"https://a.bc", true},
        {"https://my-host.example.org", true},
        {"https://qa.norvella.example", true},
        // Labels take single inner hyphens only.
        {"https://xn--bcher-kva.example", false},
        {"https://b\xc3\xbc"
         "cher.example",
         true},
        {"HTTPS://qa.example.com", false},
        {"https://QA.example.com", false},
        {"ftp://qa.example.com", false},
        {"qa.example.com", false},
        {"https://localhost", false},
        {"https://-qa.example.com", false},
        {"https://qa.example.c", false},
        {"https://qa.example.com/a b", false},
        {"https://qa.example.com/path/to?x=1", true},
        {" https://qa.example.com", false},
        {"https://qa.example.com ", false},
        // Dotted IPv4: first octet 1-223, last 1-254.
        {"https://1.2.3.4", true},
        {"https://223.255.255.254", true},
        {"https://127.0.0.1:12443", true},
        {"https://192.168.0.255", false},
        {"https://0.1.2.3", false},
        {"https://224.1.2.3", false},
        {"https://10.0.0.0", false},
        // Ports of 2 to 5 digits.
        {"https://qa.example.com:80", true},
        {"https://qa.example.com:65535", true},
        {"https://qa.example.com:8", false},
        {"https://qa.example.com:123456", false},
        // A user part.
        {"https://tester@qa.example.com", true},
        {"https://tester:secret@qa.example.com", true},
        {"https://tester:@qa.example.com", true},
        {"https://a@b@qa.example.com", true},
        {"https://@qa.example.com", false},
        {"https://bad/x@qa.example.com", true},
        {"https://qa.example.com/x@elsewhere", true},
        {"https://1.05.00.4", true},
        {"https://1.2.3.4.example", true},
        {"https://01.2.3.4", false},
        {"https://1.2.3.04", false},
        {"https://1.2.3.4:80/", true},
        {"https://qa.example.com:/", false},
        {"https://qa..example.com", false},
        {"https://qa-.example.com", false},
        {"https://qa.example.c0m", false},
        {"https://qa.example.\xf0\x9f\x98\x80\xf0\x9f\x98\x80", false},
        {"https://", false},
        // Long addresses are decided by their parts, not by how far the pattern gets.
        {"https://" + std::string(30, 'a'), false},
        {"https://" + std::string(300, 'a') + ".example.com", true},
        {"", false},
        {std::nullopt, false},
    };
    qrn::QRNServerURLValidator validator;
    ASSERT_TRUE(validator.regex());
    EXPECT_EQ(validator.regularExpression().size(), 347u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.value_or("(none)"));
        EXPECT_EQ(validator.validateServerURLString(c.address), c.valid);
    }
    qrn::QRNRegularExpressionValidator empty;
    EXPECT_TRUE(empty.validate(std::string()));
    EXPECT_FALSE(empty.validate(std::string("x")));
}

// An address is decided in time linear in its length, however it was made to trip a pattern up.
TEST(QRNServerURLValidator, WorkGrowsLinearlyWithTheAddress) {
    // "https://", then `unit` again and again up to about the length, then `tail`.
    struct Case {
        const char* label;
        const char* unit;
        const char* tail;
    } cases[] = {
        {"letters", "a", ""},   {"hyphenated", "a-", "!"},        {"user parts", "a@b/", ""},
        {"dotted", "a1.", "1"}, {"wide letters", "\xc3\xbc", ""}, {"a long first number", "4", "7.0.02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (size_t length : {size_t{38}, size_t{30000}}) {
            std::string address = "https://";
            while (address.size() < length) address += c.unit;
            address += c.tail;
            size_t visited = 0;
            EXPECT_FALSE(qrn::QRNServerURLValidator::matchesServerAddress(address, &visited));
            EXPECT_LE(visited, 3 * address.size());
        }
    }
}

// The parsing check and the pattern agree, white space included (the pattern's own set).
TEST(QRNServerURLValidator, ParsingAgreesWithThePattern) {
    std::vector<std::string> addresses = {"https://qa.example.com", "https://tester:pw@qa.example.com:8080/a/b",
                                          "https://1.2.3.4/x", "https://a-b.c-d.example", "http://qa.example.com:1"};
    const char* spaces[] = {
        "\t",           "\n",           "\v",           "\f",           "\r",           " ",
        "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x8a", "\xe2\x80\x8b",
        "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80", "\xef\xbb\xbf"};
    for (const char* space : spaces) {
        addresses.push_back(std::string("https://qa.example.com/a") + space + "b");
        addresses.push_back(std::string("https://te") + space + "ster@qa.example.com");
        addresses.push_back(std::string("https://qa.exa") + space + "mple.com");
    }
    qrn::QRNServerURLValidator validator;
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_EQ(qrn::QRNServerURLValidator::matchesServerAddress(address),
                  validator.QRNRegularExpressionValidator::validate(address));
    }
}

TEST(QRNTimestampValidator, ReadingTheCharactersAgreesWithThePattern) {
    constexpr const char* kArabicIndicName =
        "\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4\xd9\xa5\xd9\xa6\xd9\xa7\xd9\xa8\xd9\xa9\xd9\xa0.123456";
    const std::optional<std::string> names[] = {
        "1709633730.123456", "0000000000.000000", "1709633730.12345", "1709633730.1234567", "170963373.0123456",
        "1709633730,123456", "1709633730.12345a", "a709633730.123456", "1709633730.123456\n", "\n1709633730.123456",
        " 1709633730.123456", "1709633730.123456 ", "1709633730..23456",
        "\xd9\xa1"
        "709633730.12345",
        // The pattern's \d is any script's decimal digit: Arabic-Indic, Devanagari, full-width, and
        // mathematical bold (past U+FFFF); a superscript two is no decimal digit.
        kArabicIndicName,
        "\xe0\xa5\xa7"
        "709633730.123456",
        "\xef\xbc\x91"
        "709633730.123456",
        "\xf0\x9d\x9f\x8f"
        "709633730.123456",
        "\xc2\xb2"
        "709633730.123456",
        "", std::nullopt};
    qrn::QRNTimestampValidator validator;
    for (const auto& name : names) {
        SCOPED_TRACE(name.value_or("(none)"));
        EXPECT_EQ(validator.validateTimestampString(name), validator.QRNRegularExpressionValidator::validate(name));
    }
    EXPECT_TRUE(validator.validateTimestampString(std::string("1709633730.123456")));
    EXPECT_TRUE(validator.validateTimestampString(std::string(kArabicIndicName)));
    EXPECT_EQ(validator.regularExpression(), R"(^\d{10}\.\d{6}$)");
}

TEST(QRNServerURLHandler, AddressUsed) {
    struct Case {
        std::optional<std::string> address;
        long long serverType;
        bool beta;
        std::optional<std::string> used;
    };
    const std::vector<Case> cases = {
        {"https://own.example.com", 0, false, "https://own.example.com"},
        {"https://own.example.com", 1, true, "https://own.example.com"},
        // The edition's defaults are build settings; none unless the build names them.
        {std::nullopt, 0, true, qrn::QRNEditionServerURL(true)},
        {"", 0, true, qrn::QRNEditionServerURL(true)},
        {std::nullopt, 0, false, qrn::QRNEditionServerURL(false)},
        {std::nullopt, 1, false, std::nullopt},
        {"", 1, true, std::nullopt},
        {std::nullopt, -3, false, std::nullopt},
    };
    qrn::QRNServerURLHandler handler;
    for (const auto& c : cases) {
        auto settings = std::make_shared<QRNInternalSettings>();
        settings->setServerURL(c.address);
        settings->setServerType(c.serverType);
        settings->setBetaEnabled(c.beta);
        EXPECT_EQ(handler.serverURLForSettings(*settings), c.used);
    }
    for (bool beta : {false, true}) {
        if (auto address = qrn::QRNEditionServerURL(beta)) {
            EXPECT_TRUE(qrn::QRNServerURLValidator().validateServerURLString(*address)) << *address;
        }
    }
}

class RecordingTheme : public base::Object, public qrn::QRNThemeCreating {
public:
    std::shared_ptr<base::Object> createThemeForSettings(const qrn::QRNPrivateSetting&) override {
        ++calls;
        return theme;
    }
    std::shared_ptr<base::Object> theme = std::make_shared<base::Object>();
    int calls = 0;
};

class RecordingLogChanger : public base::Object, public qrn::QRNNSLogChanging {
public:
    void changeNSLogToQRNLogWithSettings(const qrn::QRNPrivateSetting& settings) override {
        modes.push_back(settings.mode());
    }
    std::vector<long long> modes;
};

std::shared_ptr<qrn::QRNLoggerConfigurator> configurator() {
    auto c = std::make_shared<qrn::QRNLoggerConfigurator>();
    c->serverURLHandler = std::make_shared<qrn::QRNServerURLHandler>();
    c->themeFactory = std::make_shared<qrn::QRNSilentThemeFactory>();
    c->libraryVersionHandler = std::make_shared<qrn::QRNLibraryVersionHandler>();
    c->libraryVersionHandler->versionProvider = std::make_shared<qrn::QRNLibraryVersionProvider>();
    c->libraryFlagsConfigurator = std::make_shared<qrn::QRNLibraryFlagsConfigurator>();
    c->modeToStringMapping = std::make_shared<qrn::QRNModeToStringMapping>();
    return c;
}

TEST(QRNLoggerConfigurator, ConfigurationByMode) {
    struct Case {
        const char* what;
        long long mode;
        std::string key;
        bool productionFeedback;
        bool privateData;
        bool pushOnlyOnIssue;
        unsigned long long symbolication;
        std::optional<std::string> modeName;
        std::optional<std::string> server;
    };
    const std::vector<Case> cases = {
        // The console app: mode 2, key configuration 1, server type 0, no address.
        {"console app", 2, "1ga1b2c3g0g1g1b1d03eb", true, false, true, 0, "MARKET_MODE",
         qrn::QRNEditionServerURL(false)},
        {"QA mode", 0, "0123abcd", false, true, false, 3, "QA_MODE", qrn::QRNEditionServerURL(false)},
        {"beta key forces QA mode", 1, "1ga1b2c3g0g2g1b1f03ec", false, true, false, 3, "QA_MODE",
         qrn::QRNEditionServerURL(true)},
        {"negative mode has no name", -1, "0123abcd", false, true, false, 3, std::nullopt,
         qrn::QRNEditionServerURL(false)},
        {"server type 1 has no default", 1, "1ga1b2c3g1g0g1b1f03eb", true, false, true, 0, "MARKET_MODE", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto facade = std::make_shared<qrn::TQDSettings>();
        facade->setMode(c.mode);
        qrn::QRNAPIKeyParser().parserPropertiesFromKey(c.key, *facade->settingsImplementation());
        auto config = configurator();
        auto theme = std::make_shared<RecordingTheme>();
        std::shared_ptr<base::Object> installed;
        config->themeFactory = theme;
        config->themeInstaller = [&](std::shared_ptr<base::Object> t) { installed = std::move(t); };
        auto logChanger = std::make_shared<RecordingLogChanger>();
        config->NSLogChanger = logChanger;

        config->configureLogger(*facade, c.key);
        EXPECT_EQ(facade->productionFeedbackEnabled(), c.productionFeedback);
        EXPECT_EQ(facade->sendPrivateDataInConditions(), c.privateData);
        EXPECT_EQ(facade->pushLogOnlyOnIssueOrCrash(), c.pushOnlyOnIssue);
        EXPECT_EQ(facade->crashReporterSymbolicationStrategy(), c.symbolication);
        EXPECT_EQ(facade->requestNorvellaMode(), c.modeName);
        EXPECT_EQ(facade->serverURL(), c.server);
        EXPECT_EQ(facade->libraryVersionName(), "ZEV iOS Library 2.2.2 (2249)");
        EXPECT_EQ(facade->libraryVersionNumber(), 2249);
        EXPECT_EQ(theme->calls, 1);
        EXPECT_EQ(installed, theme->theme);
        EXPECT_EQ(logChanger->modes, std::vector<long long>{facade->mode()});
    }
}

TEST(QRNExceptionFactory, ExceptionsTakeTheirTextsFromTheStringsTable) {
    qrntest::EditionStrings strings;
    struct Case {
        long long type;
        std::optional<std::pair<std::string, std::string>> exception;
    };
    const std::vector<Case> cases = {
        {0,
         std::pair<std::string, std::string>{
             "W2R: session not started",
             "You tried to use [W2RLogger feedback] before [W2RLogger startNewSessionWithApplicationKey]"}},
        {1,
         std::pair<std::string, std::string>{
             "W2R: Setup incomplete",
             "Please make sure you have added -all_load and -ObjC to OTHER_LINKER_FLAGS of your project"}},
        {2,
         std::pair<std::string, std::string>{
             "W2R: Setup incomplete",
             "Please make sure you have configured server address with method [[W2RLogger settings] setServerURL:]"}},
        {3, std::nullopt},
        {-1, std::nullopt},
    };
    qrn::QRNExceptionFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto exception = factory.exceptionOfType(c.type);
        ASSERT_EQ(exception.has_value(), c.exception.has_value());
        if (exception) {
            EXPECT_EQ(exception->name(), c.exception->first);
            EXPECT_EQ(exception->reason(), c.exception->second);
            EXPECT_TRUE(exception->userInfo().empty());
            try {
                factory.raiseExceptionOfType(c.type);
                ADD_FAILURE() << "not raised";
            } catch (const base::Exception& raised) {
                EXPECT_EQ(raised.name(), c.exception->first);
            }
        } else {
            EXPECT_NO_THROW(factory.raiseExceptionOfType(c.type));
        }
    }
}

class QRNSetupValidatorTest : public ::testing::Test {
protected:
    QRNSetupValidatorTest() {
        validator.exceptionFactory = std::make_shared<qrn::QRNExceptionFactory>();
        validator.stringsManager = strings.manager();
    }

    // The start's road up to the check: key, configuration, then validation.
    bool startWith(const std::string& key, std::optional<std::string> address, base::ErrorPtr* error) {
        auto facade = std::make_shared<qrn::TQDSettings>();
        facade->setMode(2);
        facade->setServerURL(std::move(address));
        qrn::QRNAPIKeyParser().parserPropertiesFromKey(key, *facade->settingsImplementation());
        configurator()->configureLogger(*facade, key);
        return validator.isSetupValidForLogger(*facade, error);
    }

    qrntest::EditionStrings strings;
    qrn::QRNLoggerSetupValidator validator;
};

TEST_F(QRNSetupValidatorTest, TheCheckClassIsLinked) {
    EXPECT_TRUE(validator.otherLinkerFlagsSetCorrectly);
    EXPECT_TRUE(validator.checkLinkerFlags());
}

TEST_F(QRNSetupValidatorTest, SetupIncompleteCases) {
    struct Case {
        const char* what;
        bool linked;
        std::string key;
        std::optional<std::string> address;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"check class missing", false, "0123abcd", "https://qa.example.com",
         "Please make sure you have added -all_load and -ObjC to OTHER_LINKER_FLAGS of your project"},
        {"server type 1 without an address", true, "1ga1b2c3g1g0g1b1f03eb", std::nullopt,
         "Please make sure you have configured server address with method [[W2RLogger settings] setServerURL:]"},
        {"server type 1 with an empty address", true, "1ga1b2c3g1g0g1b1f03eb", "",
         "Please make sure you have configured server address with method [[W2RLogger settings] setServerURL:]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        validator.otherLinkerFlagsSetCorrectly = c.linked;
        base::ErrorPtr error;
        try {
            startWith(c.key, c.address, &error);
            ADD_FAILURE() << "no exception";
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.name(), "W2R: Setup incomplete");
            EXPECT_EQ(e.reason(), c.reason);
        }
        EXPECT_FALSE(error);
    }
}

TEST_F(QRNSetupValidatorTest, AddressChecks) {
    base::ErrorPtr error;
    EXPECT_TRUE(startWith("1ga1b2c3g0g1g1b1d03eb", std::nullopt, &error));  // the production default
    EXPECT_FALSE(error);
    EXPECT_TRUE(startWith("1ga1b2c3g1g0g1b1f03eb", "https://qa.example.com:8443", &error));
    EXPECT_FALSE(error);

    EXPECT_FALSE(startWith("0123abcd", "https://tester:s3cret@QA.example.com", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "com.norvella.error");
    EXPECT_EQ(error->code(), 0);
    // The address is named without its user part.
    EXPECT_EQ(base::stringFor(error->userInfo(), qrn::QRNErrorMessage),
              "The server URL https://QA.example.com is invalid. Please provide valid server URL address.");
}

TEST(QRNLoggerConfigurator, BuiltByAnInjector) {
    auto injector = di::createInjector(nullptr);
    auto validator = injector->getObject<qrn::QRNLoggerSetupValidator>();
    ASSERT_TRUE(validator);
    EXPECT_TRUE(validator->exceptionFactory);
    EXPECT_TRUE(validator->stringsManager);
    auto handler = injector->getObject<qrn::QRNLibraryVersionHandler>();
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler->versionProvider);
}

}  // namespace
