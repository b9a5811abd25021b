#pragma once
// What the tutorial's pages and its transition objects say to each other while pages change.
// The transition type is 0 for the page being moved to and 1 for the page being left; the
// progress runs from 0 (start) to 1 (the new page fully in place). Main thread only (a protocol: the ui::View setters
// its transitions move views through check it).

#include "Platform/UIKit/Forward.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qrn {

inline constexpr std::int32_t QRNTutorialTransitionPresented = 0;
inline constexpr std::int32_t QRNTutorialTransitionDismissed = 1;

class QRNTutorialPageTransitionContext {
public:
    virtual ~QRNTutorialPageTransitionContext() = default;
    virtual ui::ViewControllerPtr viewControllerBeforeViewController(const ui::ViewControllerPtr& page) const = 0;
    virtual ui::ViewControllerPtr viewControllerAfterViewController(const ui::ViewControllerPtr& page) const = 0;
    virtual std::shared_ptr<ui::PageViewController> pageViewController() const = 0;
    virtual ui::ViewPtr containerView() const = 0;
    virtual ui::ViewControllerPtr presentedViewController() const = 0;
    virtual ui::ViewControllerPtr dismissedViewController() const = 0;
};

// A page that animates with the scroll between pages.
class QRNTutorialPageTransitioning {
public:
    virtual ~QRNTutorialPageTransitioning() = default;
    virtual void prepareForTransitionWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) = 0;
    virtual void transitionInProgress(double progress, std::int32_t type,
                                      QRNTutorialPageTransitionContext& context) = 0;
    virtual void transitionFinishedWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) = 0;
    virtual void transitionCancelledWithType(std::int32_t type, QRNTutorialPageTransitionContext& context) = 0;
};

// A page that names the page the tutorial moves to by itself from it.
class QRNAutomaticTutorialTransitioning {
public:
    virtual ~QRNAutomaticTutorialTransitioning() = default;
    virtual ui::ViewControllerPtr viewControllerToTransitionAutomaticallyFromViewControllers(
        const std::vector<ui::ViewControllerPtr>& viewControllers) = 0;
};

}  // namespace qrn
