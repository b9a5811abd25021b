#pragma once
// The app's one main window: a shake that begins in it asks the feedback SDK for its feedback form.

#include "Platform/UIKit/Window.h"

namespace vko {

class FeedbackWindow : public ui::Window {
public:
    explicit FeedbackWindow(const gfx::Rect& frame = {}) : ui::Window(frame) {}

    // A shake opens the SDK's feedback form; every other motion is ignored, and none goes on to
    // the base class. A shake before the SDK runs is logged and dropped rather than ending the app.
    void motionBegan(ui::EventSubtype motion, const ui::Event* event) override;
};

}  // namespace vko
