// The real myvko program on headless tours: its first start, the passcode it is given, the gate
// at its return from the background, a wrong entry, and the reset. The SDK logs in to a local QA
// service; nothing leaves the machine.
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Services/Keychain.h"
#include "Shared/Application/AppDelegate.h"
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Settings/Passcode.h"
#include "tests/peers/ApplianceCertificate.h"
#include "tests/peers/LocalAppliance.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/TestCertificate.h"
#include "tests/support/TempHome.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Two processes take turns on one app home: play() runs the program to its end, and inAppHome()
// then reads or prepares the files in this process. The program is not running while inAppHome()
// works, so neither sees the other's half-done changes.
class MyvkoTour : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        // The program's bundle with the local service as the SDK's server.
        bundle = home.pathFor("myvko.bundle");
        // The bundle is copied because its Info.json is rewritten below; the built one is shared
        // by the tests and has to stay as it is.
        fs::copy(MYVKO_BUNDLE, bundle, fs::copy_options::recursive);
        auto info =
            base::parseJSON(base::FileManager::defaultManager()->contentsAtPath(bundle + "/Info.json").value_or(""));
        // Checked before the value is dereferenced: an Info.json that is missing or cannot be
        // parsed stops the set-up here.
        ASSERT_TRUE(info);
        (*info)["W2RServerURL"] = service.serverURL();
        std::ofstream(bundle + "/Info.json") << base::toJSONString(*info);
        appHome = home.pathFor("app");
        fs::create_directories(appHome);
        // This process uses the same copy, so the app code that inAppHome() runs here finds the
        // bundle that the program gets.
        base::Bundle::setMainBundlePath(bundle);
    }
    void TearDown() override {
        // The bundle path and the context are state of the whole process and would otherwise carry
        // over into the next test.
        base::Bundle::setMainBundlePath("");
        vko::resetManagedObjectContextForTesting();
    }

    // Plays the tour on the program (with `environment`, "NAME=value ...", before it); its exit code.
    int play(const std::string& name, const std::string& tour, std::string anchors = {},
             const std::string& environment = {}) {
        // With no file named, the program is given the QA service's authority alone. A test that
        // also talks to a LocalAppliance has to pass a file that holds both authorities.
        if (anchors.empty()) anchors = peers::TestCertificate::shared()->authorityPath();
        std::string script = home.pathFor(name + ".txt");
        // The temporary stream closes at the end of the statement, so the script is complete
        // before the shell starts the program.
        std::ofstream(script) << tour;
        shots = home.pathFor(name);
        // The shell reads the assignments from left to right and the last one of a name wins, so
        // `environment` can add variables but not replace the three set here. The paths stand in
        // single quotes and must not contain one. Standard error is sent after standard output
        // into the same log, which logOf() returns for the failure message.
        std::string command = environment + " ORVENDA_BUNDLE='" + bundle + "' ORVENDA_EXTRA_CA_FILE='" + anchors +
                              "' QRN_DEBUG=NO '" MYVKO_PROGRAM "' --script '" + script + "' --snapshot-dir '" + shots +
                              "' --home '" + appHome + "' > '" + home.pathFor(name + ".log") + "' 2>&1";
        int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code. An end that is no normal exit becomes
        // -1, and a shell that reports a signal does so with a code above 128, so comparing with 0
        // catches both.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string logOf(const std::string& name) {
        // A log that cannot be read gives an empty string, so a failure message can still be built
        // from it.
        return base::FileManager::defaultManager()->contentsAtPath(home.pathFor(name + ".log")).value_or("");
    }
    // The app's own state as the program left it, read in this process from the app's home.
    template <typename F>
    auto inAppHome(F&& read) {
        // The context is dropped on both sides of the switch: before read(), so that it opens the
        // store of the app's home, and after it, so that nothing goes on using that store once the
        // old root is back. Whatever read() changes in the context it has to save itself. Its
        // result is kept in a variable, so it must return a value, which is why lambdas made only
        // of checks end in `return true`.
        std::string previous = base::AppHome::root();
        base::AppHome::setRoot(appHome);
        vko::resetManagedObjectContextForTesting();
        base::UserDefaults::standard()->synchronize();
        auto result = read();
        vko::resetManagedObjectContextForTesting();
        base::AppHome::setRoot(previous);
        return result;
    }
    std::vector<std::string> storedNames() {
        return inAppHome([] {
            std::vector<std::string> names;
            // A handler made for this one call reads the records of the app's home, and the shared
            // one is not involved.
            for (const auto& record : vko::RESTHandler().vkoList()) names.push_back(record->name().value_or(""));
            return names;
        });
    }

    // Made with the fixture, before SetUp() runs, because SetUp() writes the service's URL into
    // the bundle.
    peers::LocalQAService service;
    std::string bundle;
    std::string appHome;
    // The snapshot folder of the latest play(): each call replaces it, so snapshots are checked
    // before the next tour.
    std::string shots;
};

// The two tours run over the same home. The first leaves the demo and the mark that the intro was
// shown, the test then adds what a reset has to remove, and the second sets a passcode, fails at
// the gate and resets.
TEST_F(MyvkoTour, FirstStartThenAPasscodeTheGateAWrongEntryAndTheReset) {
    ASSERT_EQ(play("first", R"(wait 1.5
expect "Intro"
swipe "Intro" left
wait 0.5
swipe "Intro" left
wait 0.5
swipe "Intro" left
wait 0.5
swipe "Intro" left
wait 0.5
swipe "Intro" left
wait 0.5
tap "Skip"
wait 0.6
expect "Demo VKO"
tap "Settings"
wait 0.6
tap "Release Notes"
wait 0.6
expect "Release Notes Text"
tap "Back"
wait 0.6
tap "ZEV License"
wait 0.6
expect "ZEV License Text"
tap "Back"
wait 0.6
tap "Open Source Licenses"
wait 0.6
expect "Open Source Licenses Text"
tap "Back"
wait 0.6
)"),
              0)
        << logOf("first");
    EXPECT_EQ(storedNames(), std::vector<std::string>({"Demo VKO"})) << "saved at termination";
    // This mark explains the start of the second tour, which goes to the settings without meeting
    // the intro. The intro comes back there after the reset, because the mark is cleared with the
    // rest.
    EXPECT_TRUE(inAppHome([] { return base::UserDefaults::standard()->boolForKey(vko::ShowedPreviewKey); }));
    auto logins = service.requests(peers::LocalQAService::Endpoint::Login);
    // Stops the test before logins[0] is read from an empty list.
    ASSERT_FALSE(logins.empty()) << "the SDK started and logged in";
    auto body = logins[0].json();
    ASSERT_TRUE(body);
    // A missing key gives an empty string, so the comparison fails with a readable message instead
    // of an exception.
    EXPECT_EQ(body->value("application_key", ""), vko::ApplicationKey);

    // What the reset must take: an appliance of the store with its keychain items, a default. Its
    // address is on loopback, where nothing listens: the program refreshes it, and no test
    // reaches beyond loopback.
    inAppHome([] {
        auto context = vko::managedObjectContext();
        auto record = context->insertNewObject<vko::VKO>(vko::VKO::EntityName);
        record->setName(std::string("Lab VKO"));
        record->setAddress(std::string("127.255.0.1"));
        record->setPassword(std::string("lab-password"));
        vko::saveTokenForAddress("lab-token", "127.255.0.1");
        base::UserDefaults::standard()->setString("left over", "marker");
        // Saved inside the lambda, because inAppHome() drops the context as soon as it returns.
        return context->save();
    });
    // Makes sure that the appliance is really in the store before the reset. Without this, its
    // absence afterwards would prove nothing.
    ASSERT_EQ(storedNames(), std::vector<std::string>({"Demo VKO", "Lab VKO"}));

    // The passcode is set to 2468 and the program sent to the background and back, which brings up
    // the gate. 1357 is refused there, and Reset Passcode then leads through its confirmation to a
    // first start with the intro and the demo.
    ASSERT_EQ(play("passcode", R"(wait 1
tap "Settings"
wait 0.6
tap "Require Passcode Switch"
wait 0.6
tap "New passcode"
wait 0.5
type "2468"
tap "Repeat new passcode"
type "2468"
wait 0.3
tap "Save"
wait 0.8
expect "Password Saved"
tap "Continue"
wait 0.5
background
foreground
wait 1.5
tap "Passcode"
type "1357"
wait 0.5
tap "Login"
wait 0.5
expect "Login Failed"
tap "OK"
wait 0.5
tap "Reset Passcode"
wait 0.5
expect "Reset Application?"
tap "OK"
wait 1.5
expect "Intro"
tap "Skip"
wait 0.6
expect "Demo VKO"
)"),
              0)
        << logOf("passcode");
    EXPECT_EQ(storedNames(), std::vector<std::string>({"Demo VKO"})) << "only the demo appliance of the new start";
    inAppHome([] {
        // The leftovers are looked for in each place that was filled: the marker and the
        // requirement in the defaults, the password and the token under the appliance's address,
        // and the passcode.
        auto defaults = base::UserDefaults::standard();
        EXPECT_FALSE(defaults->objectForKey("marker"));
        EXPECT_FALSE(defaults->boolForKey(vko::RequirePasswordKey));
        EXPECT_FALSE(sys::Keychain::passwordForService(vko::AppliancePasswordService, "127.255.0.1"));
        EXPECT_FALSE(vko::savedTokenForAddress("127.255.0.1"));
        EXPECT_FALSE(vko::hasStoredPasscode());
        return true;
    });
    // A snapshot is named after the number of its step in the tour and the step's command, so the
    // first line, a wait, gives 001-wait.png.
    EXPECT_TRUE(fs::exists(shots + "/001-wait.png"));
}

TEST_F(MyvkoTour, TheListShowsEachOutcomeTheEditorAddsOnlyWhatAnswersAndTheDashboardSumsThemUp) {
    // The three are set up alike. What sets them apart is the feed given to `lab` below and the
    // wrong password stored for `refusing`.
    peers::LocalAppliance lab, spare, refusing;
    auto allOperating =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/ManagedSystem.xml");
    std::string feed = allOperating.value_or("");
    for (const char* state : {">error<", ">incomplete<"}) {
        // Each search starts again from the front, and the loop ends because the replacement
        // contains neither of the two states. The angle brackets tie the match to the whole text
        // of an element, so a longer word that contains the state is left alone.
        for (size_t at = feed.find(state); at != std::string::npos; at = feed.find(state))
            feed.replace(at, std::string(state).size(), ">operating<");
    }
    lab.setFeedBody("ManagedSystem", feed);
    const std::string accepted = peers::LocalAppliance::Options().password;
    // The program trusts the appliances' authority and the QA service's, from one file.
    std::string anchors = home.pathFor("anchors.pem");
    {
        // PEM certificates can follow one another in one file. The inner block closes the stream,
        // so the file is complete before a tour names it.
        std::ofstream out(anchors);
        out << std::ifstream(peers::TestCertificate::shared()->authorityPath()).rdbuf();
        out << std::ifstream(peers::ApplianceCertificate::authorityPath()).rdbuf();
    }
    ASSERT_TRUE(inAppHome([&] {
        auto context = vko::managedObjectContext();
        // Without a password the record's setter is not called at all, as for the demo, which has
        // none.
        auto store = [&](const char* name, const std::string& address, long long demo, const char* password) {
            auto record = context->insertNewObject<vko::VKO>(vko::VKO::EntityName);
            record->setName(std::string(name));
            record->setAddress(address);
            record->setUsername(std::string("operator"));
            record->setDemo(demo);
            if (password) record->setPassword(std::string(password));
        };
        store("Lab VKO", lab.address(), 0, accepted.c_str());
        store("Demo VKO", "127.0.0.1", 1, nullptr);
        store("Old VKO", refusing.address(), 0, "wrong");
        auto defaults = base::UserDefaults::standard();
        // Both marks are set so that the tour begins at the list and the start adds no demo to the
        // one stored above.
        defaults->setBool(true, vko::InitialLoadKey);
        defaults->setBool(true, vko::ShowedPreviewKey);
        defaults->synchronize();
        return context->save();
    }));
    // Lab VKO shows Good because its feed was changed; Spare VKO answers with its untouched feed
    // and shows Error. The twin is refused because its address is already listed. Three appliances
    // remain once Old VKO is deleted, hence 3 / 3 online, and the nine events are Lab VKO's three
    // and the six of the other two.
    std::string tour = R"(wait 2
expect "Lab VKO state Good"
expect "Lab VKO LEDs 2"
expect "Lab VKO events 3"
expect "Lab VKO version V7R7.9.0.0"
expect "Demo VKO state Error"
expect "Old VKO state Offline"
expect "Old VKO version N/A"
tap "Add VKO"
wait 1
tap "Name"
type "Twin VKO"
wait 0.5
tap "Address"
type "LAB"
wait 0.5
tap "User ID"
type "operator"
wait 0.5
tap "Password"
type "other"
wait 0.5
tap "Save"
wait 0.5
expect "VKO has already been added"
wait 2
tap "Cancel"
wait 1
tap "Add VKO"
wait 1
tap "Name"
type "Spare VKO"
wait 0.5
tap "Address"
type "SPARE"
wait 0.5
tap "User ID"
type "operator"
wait 0.5
tap "Password"
type "PASSWORD"
tap "Save"
wait 2
expect "Spare VKO state Error"
swipe "Old VKO" left
wait 0.5
tap "Delete"
wait 1
tap 240,545
wait 3
expect "VKOs online 3 / 3"
expect "Serviceable events 9"
)";
    // The placeholders are in capitals because the search respects case: "LAB" does not match "Lab
    // VKO", nor "PASSWORD" the field "Password". Only the first match is replaced, and a key that
    // is not in the tour makes replace() throw.
    auto put = [&tour](const std::string& key, const std::string& value) {
        tour.replace(tour.find(key), key.size(), value);
    };
    put("LAB", lab.address());
    put("SPARE", spare.address());
    put("PASSWORD", accepted);
    ASSERT_EQ(play("appliances", tour, anchors), 0) << logOf("appliances");
    // Neither the refused twin nor the deleted Old VKO is in the store, and the spare, added last,
    // stands at the end.
    EXPECT_EQ(storedNames(), std::vector<std::string>({"Lab VKO", "Demo VKO", "Spare VKO"}));
    inAppHome([&] {
        // Keychain items are found by address, and the twin was typed in with the address of `lab`
        // and the password "other". Had the editor saved the password before it refused the entry,
        // this one would have been overwritten.
        EXPECT_EQ(sys::Keychain::passwordForService(vko::AppliancePasswordService, lab.address()), accepted)
            << "the refused twin left the first one's password";
        EXPECT_EQ(sys::Keychain::passwordForService(vko::AppliancePasswordService, spare.address()), accepted);
        // Deleting the appliance in the list has to take its password out of the keychain as well.
        EXPECT_FALSE(sys::Keychain::passwordForService(vko::AppliancePasswordService, refusing.address()));
        return true;
    });
    EXPECT_TRUE(fs::exists(shots + "/001-wait.png"));
}

// An appliance writes its metrics times as "2024-03-05T09:03:30.GMT+01:00": the plot's subtitle
// shows the period they span.
TEST_F(MyvkoTour, ThePlotOfAnApplianceShowsTheTimesOfItsMetrics) {
    peers::LocalAppliance lab;
    auto document =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/ManagedSystem.json");
    // The text is dereferenced next, so a resource that cannot be read ends the test here.
    ASSERT_TRUE(document);
    // Turns T09:03:30.000+01:00 into T09:03:30.GMT+01:00; $1 keeps the time of day and the offset
    // does not change. In the UTC that the tour sets, 09:03 at +01:00 is 8:03 AM, the start of the
    // expected period. The tour's time zone and language are fixed because the text depends on
    // both.
    lab.setMetricsDocument(
        std::regex_replace(*document, std::regex(R"((T\d\d:\d\d:\d\d)\.000\+01:00)"), "$1.GMT+01:00"));
    std::string anchors = home.pathFor("anchors.pem");
    {
        std::ofstream out(anchors);
        out << std::ifstream(peers::TestCertificate::shared()->authorityPath()).rdbuf();
        out << std::ifstream(peers::ApplianceCertificate::authorityPath()).rdbuf();
    }
    // Only this one appliance is stored, and the marks below keep the intro and the demo away, so
    // the tour can tap Lab VKO as its first step.
    ASSERT_TRUE(inAppHome([&] {
        auto context = vko::managedObjectContext();
        auto record = context->insertNewObject<vko::VKO>(vko::VKO::EntityName);
        record->setName(std::string("Lab VKO"));
        record->setAddress(lab.address());
        record->setUsername(std::string("operator"));
        record->setDemo(0);
        record->setPassword(peers::LocalAppliance::Options().password);
        auto defaults = base::UserDefaults::standard();
        defaults->setBool(true, vko::InitialLoadKey);
        defaults->setBool(true, vko::ShowedPreviewKey);
        defaults->synchronize();
        return context->save();
    }));
    // The times as the program's locale writes them, with a narrow space before "AM".
    ASSERT_EQ(play("plot",
                   R"(wait 2
tap "Lab VKO"
wait 1
tap "Managed Systems"
wait 2
tap "Halden-01"
wait 1
tap 160,425
wait 2
expect "Mar 5, 2024, 8:03)"
                   "\u202F"
                   R"(AM - Mar 5, 2024, 8:15)"
                   "\u202F"
                   R"(AM"
)",
                   anchors, "TZ=UTC LANG=en_US.UTF-8"),
              0)
        << logOf("plot");
    // Shows that the plot's times came from this appliance, over the network, and not from the
    // demo's resources.
    EXPECT_FALSE(lab.requestsTo("kpx/ManagedSystem/").empty());
}

TEST_F(MyvkoTour, AShakeOpensTheFeedbackFormWhoseSendLogsTheFeedback) {
    // The first Send is tapped with no description and has to bring the toast instead of sending.
    // The second sends the typed text, and the second shake shows that the form can be opened
    // again and left with Cancel.
    ASSERT_EQ(play("feedback", R"(wait 1.5
expect "Intro"
tap "Skip"
wait 0.6
expect "Demo VKO"
shake
wait 1
expect "Feedback View"
tap "Send"
wait 0.3
expect "Need Description Toast"
wait 2.5
type "The appliance list reads well"
wait 0.3
tap "Send"
wait 1
shake
wait 1
expect "Feedback View"
tap "Cancel"
wait 1
expect "Demo VKO"
)"),
              0)
        << logOf("feedback");
    // The eighth step of the tour is the first `expect "Feedback View"`. A step added before it
    // changes the number in this name, and so the check.
    EXPECT_TRUE(fs::exists(shots + "/008-expect.png")) << "the form's snapshot";
    // Market mode pushes once an issue is logged: the feedback reaches the service.
    ASSERT_TRUE(service.waitForRequests(2, 1));
    bool sent = false;
    // Both texts have to be in the body of one request: found in two different ones, they would
    // not show that the feedback itself was sent.
    for (const auto& request : service.requests(peers::LocalQAService::Endpoint::Messages))
        sent = sent || (request.body.find("FEEDBACK") != std::string::npos &&
                        request.body.find("The appliance list reads well") != std::string::npos);
    EXPECT_TRUE(sent) << "the feedback in a messages packet";
}

TEST_F(MyvkoTour, TheDemoAppliancesMenusReachEveryConsoleScreen) {
    // The console, a system's detail and plots, a partition's and a server's detail. The action
    // sheet's choices and the bare back arrow carry no labels: they are tapped by place.
    ASSERT_EQ(play("screens", R"(wait 1.5
tap "Skip"
wait 3
tap "Demo VKO"
wait 1
tap "Management Console"
wait 2
expect "Version"
tap 22,41
wait 1
tap "Managed Systems"
wait 2
tap "Halden-01"
wait 1
tap 160,375
wait 1
expect "IP Address"
tap 22,41
wait 1
tap "Halden-01"
wait 1
tap 160,425
wait 2
tap 22,41
wait 1
tap "Halden-01"
wait 1
tap 160,475
wait 2
tap "web-prod-01"
wait 1
expect "Name"
expect "Type"
tap 22,41
wait 1
tap 22,41
wait 1
tap 22,41
wait 1
tap "Virtual I/O Servers"
wait 2
tap "io-server-a1"
wait 1
expect "ID"
)"),
              0)
        << logOf("screens");
    // The wait after the first tap at 160,425 is the twenty-third step. A step put in before it
    // has to be counted here too.
    EXPECT_TRUE(fs::exists(shots + "/023-wait.png")) << "the plots' snapshot";
}

// Quitting while the list refreshes its appliances: the queue's workers, the transfer threads and
// the SDK's network thread are all busy as the process ends. Thirty quits, from 0 to 50 ms after
// the refresh began (a slow logon keeps one exchange in flight whenever the quit comes), three at
// a time: each ends with status 0, no signal, no sanitizer report and no crash record for the
// next start to find.
TEST_F(MyvkoTour, QuittingDuringARefreshEndsCleanlyEveryTime) {
    peers::LocalAppliance lab, slow;
    slow.setSlowLogon(true);
    std::string anchors = home.pathFor("anchors.pem");
    {
        std::ofstream out(anchors);
        out << std::ifstream(peers::TestCertificate::shared()->authorityPath()).rdbuf();
        out << std::ifstream(peers::ApplianceCertificate::authorityPath()).rdbuf();
    }
    // Thirty quits on three lanes make ten rounds, so each home is started ten times, and a record
    // left by one start would still be there in the rounds after it.
    constexpr int Lanes = 3;
    constexpr int Quits = 30;
    // Each lane is one app home: its next start is the one that would find a crash record.
    std::vector<std::string> homes;
    for (int lane = 0; lane < Lanes; ++lane) {
        // inAppHome() works on the member appHome, so it is pointed at each lane's folder in turn.
        // The runs below are given their home explicitly and do not read it.
        appHome = home.pathFor("lane-" + std::to_string(lane));
        fs::create_directories(appHome);
        homes.push_back(appHome);
        ASSERT_TRUE(inAppHome([&] {
            auto context = vko::managedObjectContext();
            auto store = [&](const char* name, const std::string& address) {
                auto record = context->insertNewObject<vko::VKO>(vko::VKO::EntityName);
                record->setName(std::string(name));
                record->setAddress(address);
                record->setUsername(std::string("operator"));
                record->setDemo(0);
                record->setPassword(peers::LocalAppliance::Options().password);
            };
            // The first appliance answers at once and the second is slow at its logon, so a quit
            // can meet finished exchanges as well as one that is still open.
            store("Lab VKO", lab.address());
            store("Slow VKO", slow.address());
            auto defaults = base::UserDefaults::standard();
            defaults->setBool(true, vko::InitialLoadKey);
            defaults->setBool(true, vko::ShowedPreviewKey);
            defaults->synchronize();
            return context->save();
        }));
    }
    // Held in a named variable, as is the argument list in start(), so that the strings exist for
    // as long as the arrays of char pointers made from them are used.
    std::vector<std::string> environment = testsupport::environmentWith(
        {"ORVENDA_BUNDLE=" + bundle, "ORVENDA_EXTRA_CA_FILE=" + anchors, "QRN_DEBUG=NO",
         // The program's own lines, "Refreshing data from REST" among them, are debug lines.
         "ORVENDA_DEBUG=1"});
    std::vector<char*> envp = testsupport::execArray(environment);

    struct Run {
        pid_t pid = -1;
        std::string home;
        std::string log;
        double delay = 0;
    };
    // Starts one program and returns without waiting for it, so that the runs of a round overlap.
    // The caller has to wait for each process.
    auto start = [&](int index, const std::string& runHome) {
        // The delay grows evenly with the index: 0 for the first run, 0.05 * 15 / 29, about 0.026
        // s, for the sixteenth, and 0.05 s for the last. Dividing by Quits - 1 is what makes the
        // last one reach the full 50 ms.
        Run run{-1, runHome, home.pathFor("quit-" + std::to_string(index) + ".log"), 0.05 * index / (Quits - 1)};
        std::vector<std::string> arguments = {MYVKO_PROGRAM, "--headless", "--home", runHome,
                                              "--run-for=" + std::to_string(run.delay)};
        std::vector<char*> argv = testsupport::execArray(arguments);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Standard output is thrown away. Standard error gets a log for each run, since the checks
        // look there for the program's debug line and for sanitizer reports.
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, run.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // posix_spawn returns the error number itself, and the pid is not to be relied on after a
        // failure. It is therefore set back to -1, the value the caller tests for.
        if (posix_spawn(&run.pid, MYVKO_PROGRAM, &files, nullptr, argv.data(), envp.data()) != 0) run.pid = -1;
        posix_spawn_file_actions_destroy(&files);
        return run;
    };
    const std::regex report(R"(Sanitizer|runtime error:|platform threads did not end)");
    const auto began = std::chrono::steady_clock::now();
    // All the lanes of a round are started before the first is waited for. The second condition of
    // the inner loop would cut the last round short if Quits were no multiple of Lanes.
    for (int first = 0; first < Quits; first += Lanes) {
        std::vector<Run> runs;
        for (int lane = 0; lane < Lanes && first + lane < Quits; ++lane)
            runs.push_back(start(first + lane, homes[lane]));
        for (auto& run : runs) {
            // This has to come before waitpid, for which a pid of -1 means any child: it would
            // then collect the end of another lane's run.
            ASSERT_GT(run.pid, 0) << "myvko did not start";
            int status = 0;
            ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
            const std::string errors = base::FileManager::defaultManager()->contentsAtPath(run.log).value_or("");
            // Adds the delay, the home and the whole log to the message of every check that fails
            // in the rest of this pass.
            SCOPED_TRACE(base::format("quit %.3f s after the refresh began, in %@:\n%@", run.delay, run.home, errors));
            EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            // A program that quit before its refresh began would pass the other checks without
            // testing anything. The line appears only because ORVENDA_DEBUG is set above.
            EXPECT_NE(errors.find("Refreshing data from REST"), std::string::npos) << "the refresh had begun";
            EXPECT_FALSE(std::regex_search(errors, report));
            std::vector<std::string> records;
            // The whole home is searched, so the check does not depend on the folder in which a
            // record is kept.
            for (const auto& entry : fs::recursive_directory_iterator(run.home)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("crash.report") || name.starts_with("crash.record"))
                    records.push_back(entry.path().string());
            }
            // front() is evaluated only when the check fails, and then the list has at least one
            // entry.
            EXPECT_TRUE(records.empty()) << records.front();
        }
        // Lets go of the logons still held for programs that have ended, so that they are not
        // carried into the next round.
        slow.releaseHeld();
        // Stops after the first round with a failure, which keeps its messages from being buried
        // under those of later rounds.
        if (HasFailure()) break;
    }
    // For information only: the time covers all the rounds that ran, and the requests are those of
    // both appliances together.
    std::printf("%d quits in %.1f s, %lu requests reached the appliances\n", Quits,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
                static_cast<unsigned long>(lab.requestCount() + slow.requestCount()));
}

}  // namespace
