#pragma once
// Test helpers around the older edition's debug log: the platform log's lines collected while a
// capture lives, and an environment variable set (or unset) for a scope.

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace qlytest {

// Lines may come from any thread (the network thread logs too).
class LogLines {
public:
    LogLines() {
        base::setLogHook([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogLines() { base::setLogHook(nullptr); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct EnvironmentSwitch {
    EnvironmentSwitch(const char* name, const char* value) : name(name) {
        if (value)
            base::setEnvironmentVariable(name, value);
        else
            base::unsetEnvironmentVariable(name);
    }
    ~EnvironmentSwitch() { base::unsetEnvironmentVariable(name); }
    std::string name;
};

}  // namespace qlytest
