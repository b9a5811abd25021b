/*
 * Checks how a text key is turned into the words shown, first on a small made-up table and then on
 * the edition's own one. A lookup goes from the chosen language's dictionary to the table's
 * default dictionary and, failing both, gives back the key itself. The language comes from a
 * provider shared by the whole process, as does the shared manager, so each test that installs one
 * does it through an object whose destructor takes it out again. The last test relies on that: it
 * expects to start with no shared manager.
 */
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Resources/Strings/QRNZEVStrings.h"
#include "tests/Norvella/NorvellaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qrn::QRNStringsDictionary;
using qrn::QRNStringsManager;
using qrn::QRNStringsTable;

// Sets the process-wide list of preferred languages for one scope. Two of these must not overlap,
// since the destructor clears the provider and does not bring back an earlier one.
class PreferredLanguages {
public:
    explicit PreferredLanguages(std::vector<std::string> languages) {
        // The list is captured by value, so the provider does not depend on the constructor's
        // argument staying alive.
        QRNStringsManager::setPreferredLanguagesProvider([languages] { return languages; });
    }
    ~PreferredLanguages() { QRNStringsManager::setPreferredLanguagesProvider(nullptr); }
};

// A table whose languages differ from its default, so the chosen language shows in every answer.
std::shared_ptr<QRNStringsTable> twoLanguageTable() {
    auto english = std::make_shared<const QRNStringsDictionary>(QRNStringsDictionary{{"k", "en-k"}});
    auto french = std::make_shared<const QRNStringsDictionary>(QRNStringsDictionary{{"k", "fr-k"}});
    // "d" is in the default dictionary alone, which lets a test tell a fallback for one key from a
    // fallback for the whole language.
    auto fallback =
        std::make_shared<const QRNStringsDictionary>(QRNStringsDictionary{{"k", "default-k"}, {"d", "only-default"}});
    return std::make_shared<QRNStringsTable>(
        std::map<std::string, qrn::QRNStringsDictionaryPtr>{{"en", english}, {"fr", french}}, fallback);
}

TEST(QRNStringsManager, LookupByPreferredLanguages) {
    struct Case {
        std::vector<std::string> preferred;
        std::string key;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "k", "default-k"},
        {{"fr"}, "k", "fr-k"},
        {{"de"}, "k", "default-k"},
        // Every available language in the list replaces the choice: the last one wins.
        {{"en", "fr"}, "k", "fr-k"},
        {{"fr", "en"}, "k", "en-k"},
        {{"de", "en", "it"}, "k", "en-k"},
        // A code with a region part is not the language.
        {{"en-US"}, "k", "default-k"},
        // A key the chosen table lacks comes from the default table, else stands for itself.
        {{"fr"}, "d", "only-default"},
        {{"fr"}, "missing %@", "missing %@"},
        {{}, "missing", "missing"},
    };
    // One manager serves all the cases although the list changes under it, so the language has to
    // be worked out at lookup and not kept from construction.
    QRNStringsManager manager(twoLanguageTable());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " / " + std::to_string(c.preferred.size()));
        // Lives for one pass of the loop, so each case starts from a cleared provider.
        PreferredLanguages languages(c.preferred);
        EXPECT_EQ(manager.localizedString(c.key), c.expected);
    }
}

TEST(QRNStringsManager, ExplicitLocale) {
    QRNStringsManager manager(twoLanguageTable());
    // A locale given by the caller decides by itself here, as no preferred languages are
    // installed. An unknown one, like none at all, ends at the default dictionary.
    EXPECT_EQ(manager.localizedString("k", std::string("fr")), "fr-k");
    EXPECT_EQ(manager.localizedString("k", std::string("xx")), "default-k");
    EXPECT_EQ(manager.localizedString("k", std::nullopt), "default-k");
    EXPECT_EQ(QRNStringsManager().localizedString("k"), "k");  // no table at all
}

TEST(QRNStringsManager, EditionRows) {
    struct Case {
        std::string key;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Starting Norvella", "Starting W2R"},
        {"Stoping Norvella", "Stoping W2R"},
        {"BAD_CREDENTIALS", "W2R: Failed to login as %@."},
        {"APPLICATION_INACTIVE",
         "W2R: Your account is inactive. Please contact the application owner for more information."},
        {"Norvella", "W2R"},
        {"Anonymous Login", "ANONYMOUS LOGIN"},
        {"App version: %@", "ZEV Halcyra,\nv %@"},
        {"The problem will be reported to Norvella.\nThis report will also include device logs.",
         "The problem will be reported to W2R.\nThis report will also include device logs."},
        {"Cannot log in to Norvella. Please check your connectivity.",
         "Cannot log in to TQD. Please check your connectivity."},
        {"Norvella: Setup incomplete", "W2R: Setup incomplete"},
        {"Please make sure you have configured server address with method [[QRNLogger settings] setServerURL:]",
         "Please make sure you have configured server address with method [[W2RLogger settings] setServerURL:]"},
        {"Posting notification with name: \"QLYShowQuilloryReportProblemScreenNotification\" is deprecated and will "
         "not be supported in the future. Please use [QRNLogger showReportScreen] instead.",
         "Posting notification with name: \"QLYShowQuilloryReportProblemScreenNotification\" is deprecated and will "
         "not be supported in the future. Please use [W2RLogger showReportScreen] instead."},
        {"Get Passcode - BETA", "Get Passcode"},
        {"Test Cycle: None", "Tap thumbnail to edit the screenshot"},
        {"Sending request - BETA reset", "Sending request"},
        // Rows that map to themselves, and keys the table does not hold.
        {"Name: %@\nReason:%@", "Name: %@\nReason:%@"},
        {"Please make sure you have added -all_load and -ObjC to OTHER_LINKER_FLAGS of your project",
         "Please make sure you have added -all_load and -ObjC to OTHER_LINKER_FLAGS of your project"},
        {"[QRN]", "[QRN]"},
        {"The server URL %@ is invalid. Please provide valid server URL address.",
         "The server URL %@ is invalid. Please provide valid server URL address."},
    };
    QRNStringsManager manager(std::make_shared<qrn::QRNZEVStrings>());
    // These rows must read the same under a matching language, an unmatched one, two at once and
    // an empty list. The first element names its type so that the bare braces after it can be
    // taken as string vectors.
    for (const std::vector<std::string>& preferred : {std::vector<std::string>{"en"}, {"de"}, {"en", "fr"}, {}}) {
        PreferredLanguages languages(preferred);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(manager.localizedString(c.key), c.expected);
        }
    }
    // Asks just that the row exists with a text of its own: a missing key would come back
    // unchanged.
    EXPECT_NE(manager.localizedString("ZEV Footer"), "ZEV Footer");
}

// A key is a text the SDK asks for; prose about the table (a sentence quoting two rows) is none.
TEST(QRNStringsManager, EnglishKeysAreTextsTheSDKAsksFor) {
    for (const auto& [key, value] : *qrn::QRNZEVStrings::english()) {
        EXPECT_EQ(key.find("\" answers \""), std::string::npos) << key;
    }
    EXPECT_FALSE(qrn::QRNZEVStrings::english()->contains(
        "Starting Norvella\" answers \"Starting W2R\"; \"BAD_CREDENTIALS\" answers \"W2R: Failed to login as %@.\""));
}

TEST(QRNStringsManager, SharedManagerComesFromItsProvider) {
    // Holds as long as no earlier test in the process has left a provider behind.
    EXPECT_EQ(QRNStringsManager::sharedManager(), nullptr);
    // With no shared manager the SDK's texts fall back to their keys.
    EXPECT_EQ(qrn::QRNLocalizedString("Starting Norvella"), "Starting Norvella");
    // From here to the end of the test the shared manager is the edition's, with English
    // preferred, so the same call that gave back its key now finds the row.
    qrntest::EditionStrings strings;
    EXPECT_EQ(QRNStringsManager::sharedManager(), strings.manager());
    EXPECT_EQ(qrn::QRNLocalizedString("Starting Norvella"), "Starting W2R");
}

}  // namespace
