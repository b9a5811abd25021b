#pragma once
// Shared by the tests of the screen components: the UI test fixture, plus a record of the
// platform log's lines (the components say there what input they refused).

#include "Platform/Foundation/Log.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <string>
#include <vector>

namespace component_testing {

class ComponentTest : public uikit_testing::UIKitTest {
protected:
    ComponentTest() {
        base::setLogHook([this](const std::string& line) { logLines.push_back(line); });
    }
    ~ComponentTest() override { base::setLogHook({}); }

    // The lines logged since the last call.
    std::vector<std::string> takeLog() {
        auto lines = std::move(logLines);
        logLines.clear();
        return lines;
    }

    std::vector<std::string> logLines;
};

}  // namespace component_testing
