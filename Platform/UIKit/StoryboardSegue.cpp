/*
 * Carries out one transition from a source controller to a destination, by custom code, a push or
 * a modal presentation.
 */
#include "Platform/UIKit/StoryboardSegue.h"

#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/ViewController.h"

namespace ui {

StoryboardSegue::StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                                 std::shared_ptr<ViewController> destination, SegueKind kind, Perform perform)
    : identifier_(std::move(identifier)),
      source_(std::move(source)),
      destination_(std::move(destination)),
      kind_(kind),
      perform_(std::move(perform)) {}

void StoryboardSegue::perform() {
    // Keeps the segue alive until the end, even if the custom code or the transition drops the
    // last other reference.
    auto keep = shared_from_this();
    switch (kind_) {
        case SegueKind::Custom:
            if (perform_) perform_(*this);
            return;
        case SegueKind::Push:
            // A source outside a navigation controller has no stack to push on, so the destination
            // is presented modally instead.
            if (auto nav = source_->navigationController()) {
                nav->pushViewController(destination_, true);
                return;
            }
            [[fallthrough]];
        case SegueKind::Modal: source_->presentViewController(destination_, true, nullptr); return;
    }
}

}  // namespace ui
