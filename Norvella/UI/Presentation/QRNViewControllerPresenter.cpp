/*
 * Passes a modal presentation on to a weakly held controller, which the lock keeps alive for the
 * call; once it is gone, the completion is dropped without being run.
 */
#include "Norvella/UI/Presentation/QRNViewControllerPresenter.h"

#include <utility>

namespace qrn {

void QRNDefaultViewControllerPresenter::presentViewController(const ui::ViewControllerPtr& controller, bool animated,
                                                              std::function<void()> completion) {
    if (auto presenting = viewController_.lock())
        presenting->presentViewController(controller, animated, std::move(completion));
}

}  // namespace qrn
