#pragma once
// Local appliances served by a process of their own: a benchmark's processor time, threads and
// memory are then the client's alone, and the appliances' are read from their process beside it.

#include "tests/peers/LocalAppliance.h"

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// What each appliance holds.
struct Inventory {
    // 0: the demo's feeds.
    size_t systems = 0;
    size_t partitionsPerSystem = 1;
    // How long each quick-property answer takes.
    double quickDelay = 0;
};

class AppliancesProcess {
public:
    AppliancesProcess(int count, const peers::LocalAppliance::Options& options, Inventory inventory = Inventory());
    ~AppliancesProcess();
    AppliancesProcess(const AppliancesProcess&) = delete;
    AppliancesProcess& operator=(const AppliancesProcess&) = delete;

    const std::vector<std::string>& addresses() const { return addresses_; }
    pid_t pid() const { return pid_; }

    // The connections the appliances accepted so far.
    long connectionCount();
    // The quick-property requests for the managed systems' names so far, all appliances.
    long systemNameLookups();
    // The bytes of every appliance's six feeds, as they go out.
    long feedBytes();

private:
    long ask(char command);
    std::string answerLine();

    pid_t pid_ = -1;
    int answers_ = -1;
    int commands_ = -1;
    std::vector<std::string> addresses_;
};

}  // namespace bench
