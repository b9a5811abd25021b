#pragma once
// Hooks the platform's shake motion event to the report screen (simulator builds only, where a
// shake arrives as a motion event rather than as accelerometer samples).

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/Responder.h"

#include <functional>

namespace qrn {

class QRNShakeGestureHandler : public base::Object {
public:
    ~QRNShakeGestureHandler() override;

    // Installs the motion-ended hook once; a device build, or a hook already in the slot, leaves
    // event delivery as it was.
    virtual void turnOnShakeGestureToReportProblem();
    bool isHookInstalled() const { return installed_; }
    // What a shake opens: the logger controller sets it to its UI handler's report screen.
    std::function<void()> reportScreenBlock;

    // Runs before the receiver's own motion-ended handling, which always follows.
    void swizzleUIWindowMotionEnded(ui::Responder& receiver, ui::EventSubtype motion, const ui::Event* event);

protected:
    virtual bool runsOnSimulator() const;
    virtual void showReportScreen();

private:
    bool installed_ = false;
};

}  // namespace qrn
