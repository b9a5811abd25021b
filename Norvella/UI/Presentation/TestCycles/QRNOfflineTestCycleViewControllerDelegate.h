#pragma once
// What the offline test cycle form tells its host: the cycle typed in, or a cancel.

#include <memory>

namespace qrn {

class QRNOfflineTestCycleViewController;
class QRNTestCycle;

class QRNOfflineTestCycleViewControllerDelegate {
public:
    virtual ~QRNOfflineTestCycleViewControllerDelegate() = default;
    virtual void offlineTestCycleViewControllerDidSelectTestCycle(QRNOfflineTestCycleViewController& screen,
                                                                  const std::shared_ptr<QRNTestCycle>& testCycle) = 0;
    virtual void offlineTestCycleViewControllerDidCancel(QRNOfflineTestCycleViewController& screen) = 0;
};

}  // namespace qrn
