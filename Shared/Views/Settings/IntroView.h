#pragma once
// IntroView: the console app's first-run tutorial, six full-screen pictures ("ts1" to "ts6" of the
// app bundle) paged over a given view by the intro overlay.

#include "Platform/Components/Intro/IntroView.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace vko {

inline constexpr const char* IntroPageImages[] = {"ts1", "ts2", "ts3", "ts4", "ts5", "ts6"};
inline constexpr double IntroFadeDuration = 0.3;

class IntroView : public base::Object {
public:
    // Shows the intro over the view's bounds; the delegate hears when the user finishes or skips
    // it. The overlay belongs to the view from then on. Answers the overlay shown (none when it
    // could not be shown).
    static std::shared_ptr<intro::IntroView> showIntroViewInView(const ui::ViewPtr& view,
                                                                 std::weak_ptr<intro::IntroDelegate> delegate);
};

}  // namespace vko
