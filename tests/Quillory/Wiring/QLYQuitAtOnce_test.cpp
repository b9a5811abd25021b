// A host of the older edition that quits just after its start, with its login in flight, its log
// being written and queue work pending: the process ends cleanly every time, leaves no crash record
// (which the next start would report as a crash that never happened) and keeps every record it
// handed to the log.

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Host/HeadlessHost.h"
#include "Quillory/Shared/Model/QLYDataObject.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Wiring/QLYLogger.h"
#include "tests/peers/LocalQAService.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace qly;

constexpr const char* QuitHome = "QLY_QUIT_HOME";
constexpr const char* QuitService = "QLY_QUIT_SERVICE";
constexpr const char* QuitAfter = "QLY_QUIT_AFTER_MS";
constexpr int RecordCount = 400;

std::string recordText(int i) { return "quit record " + std::to_string(i) + " " + std::string(160, 'q') + "."; }

// The host: run by the test below in a process of its own; skipped in a normal run.
TEST(QLYQuitAtOnceHost, StartsThenQuits) {
    const auto home = base::environmentVariable(QuitHome);
    const auto service = base::environmentVariable(QuitService);
    const auto after = base::environmentVariable(QuitAfter);
    if (!home || !service || !after) GTEST_SKIP() << "the host of QLYQuitAtOnce.EndsCleanlyAndKeepsEveryRecord";
    base::AppHome::setRoot(*home);
    host::HostOptions options;
    options.virtualClock = false;
    host::HeadlessHost host(options);
    QLYHost::setHostUrl(*service);
    auto settings = std::make_shared<QLYSettings>();
    settings->setApplicationId(std::string("app-key-1234"));
    settings->setApplicationVersionName(std::string("2.1"));
    settings->setApplicationVersionCode(std::string("210"));
    QLYLogger::startNewSessionWithSettings(settings);
    // Queue work that will still be queued or running at the exit.
    for (int i = 0; i < 64; ++i)
        base::dispatch::async(base::dispatch::globalQueue(),
                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); });
    for (int i = 0; i < RecordCount; ++i)
        QLYLogger::logWithLevel(QLYLogLevelInfo, std::string("quit"), 1, std::string("Host.cpp"), std::string("main"),
                                {}, "%@", recordText(i));
    // Handshakes under way on the transfer engine's thread when the exit comes.
    for (int i = 0; i < 8; ++i)
        base::URLConnection::sendAsynchronousRequest(base::URLRequest(*service + "/held"), nullptr, [](auto&&...) {});
    host.advance(std::atoi(after->c_str()) / 1000.0);
    std::exit(0);
}

class QLYQuitAtOnce : public ::testing::Test {
protected:
    // Every regular file of a home, but the rings that only back a running log.
    static std::string everythingStored(const std::string& folder, std::vector<std::string>* crashRecords) {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            if (name == "crash.record") crashRecords->push_back(entry.path().string());
            if (name.size() > 8 && name.ends_with("_pending")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            all += bytes.str();
        }
        return all;
    }

    testsupport::TempHome home;
};

TEST_F(QLYQuitAtOnce, EndsCleanlyAndKeepsEveryRecord) {
    peers::LocalQAService qa;
    // The login is in flight when the host quits.
    qa.setHandler(peers::LocalQAService::Endpoint::Login,
                  [](const peers::RecordedRequest&) { return peers::Reply::text("late").hold(); });
    qa.setHandler(peers::LocalQAService::Endpoint::Other,
                  [](const peers::RecordedRequest&) { return peers::Reply::text("late").hold(); });
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(length, 0);
    self.resize(static_cast<size_t>(length));

    // Thirty hosts, a few at a time, each in a home of its own.
    constexpr int Runs = 30;
    constexpr int AtOnce = 5;
    for (int first = 0; first < Runs; first += AtOnce) {
        std::map<pid_t, int> running;
        for (int run = first; run < first + AtOnce; ++run) {
            const std::string folder = home.pathFor("run-" + std::to_string(run));
            std::filesystem::create_directories(folder);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::setenv(QuitHome, folder.c_str(), 1);
                ::setenv(QuitService, qa.serverURL().c_str(), 1);
                ::setenv(QuitAfter, std::to_string(run % 15).c_str(), 1);
                const int quiet = ::open("/dev/null", O_WRONLY);
                ::dup2(quiet, STDOUT_FILENO);
                ::dup2(quiet, STDERR_FILENO);
                ::execl(self.c_str(), self.c_str(), "--gtest_filter=QLYQuitAtOnceHost.StartsThenQuits",
                        static_cast<char*>(nullptr));
                std::_Exit(127);
            }
            running[child] = run;
        }
        for (const auto& [child, run] : running) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "run " << run << ": the host died of signal " << WTERMSIG(status);
            ASSERT_EQ(WEXITSTATUS(status), 0) << "run " << run;
            std::vector<std::string> crashRecords;
            const std::string stored = everythingStored(home.pathFor("run-" + std::to_string(run)), &crashRecords);
            ASSERT_TRUE(crashRecords.empty()) << "run " << run << ": " << crashRecords.front();
            for (int i = 0; i < RecordCount; ++i)
                ASSERT_NE(stored.find(recordText(i)), std::string::npos)
                    << "run " << run << ": record " << i << " is lost";
        }
        qa.releaseHeld();
    }
}

}  // namespace
