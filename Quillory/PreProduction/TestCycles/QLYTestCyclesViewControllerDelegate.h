#pragma once
// What the test cycles screen tells its host: the cycle the tester picked.

#include <memory>

namespace qly {

class QLYTestCycle;

class QLYTestCyclesViewControllerDelegate {
public:
    virtual ~QLYTestCyclesViewControllerDelegate() = default;
    virtual void didSelectTestCycle(const std::shared_ptr<QLYTestCycle>& testCycle) = 0;
};

}  // namespace qly
