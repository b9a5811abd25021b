#pragma once
// What the test cycles list tells its host: the cycle the tester picked.

#include <memory>

namespace qrn {

class QRNTestCycle;
class QRNTestCyclesViewController;

class QRNTestCyclesViewControllerDelegate {
public:
    virtual ~QRNTestCyclesViewControllerDelegate() = default;
    virtual void testCyclesViewControllerDidSelectTestCycle(QRNTestCyclesViewController& screen,
                                                            const std::shared_ptr<QRNTestCycle>& testCycle) = 0;
};

}  // namespace qrn
