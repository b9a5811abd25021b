/*
 * Turns a shake into a call of reportScreenBlock by way of one motion-ended hook, installed only
 * where runsOnSimulator() says so.
 */
#include "Norvella/Services/Shake/QRNShakeGestureHandler.h"

#include "Norvella/Utility/QRNUtilities.h"
#include "Norvella/Utility/QRNWindow.h"

namespace qrn {

QRNShakeGestureHandler::~QRNShakeGestureHandler() {
    // Only the instance whose installation succeeded clears the slot, so destroying another
    // handler cannot remove a hook still in use.
    if (installed_) ui::Responder::removeMotionEndedHook();
}

bool QRNShakeGestureHandler::runsOnSimulator() const { return QRNUtilities::applicationRunsOnSimulator(); }

void QRNShakeGestureHandler::showReportScreen() {
    if (reportScreenBlock) reportScreenBlock();
}

void QRNShakeGestureHandler::turnOnShakeGestureToReportProblem() {
    if (installed_ || !runsOnSimulator()) return;
    // Held weakly, the hook does not keep the handler alive, and an event arriving after its
    // destruction is skipped.
    auto weak = weakAs<QRNShakeGestureHandler>();
    installed_ = ui::Responder::installMotionEndedHook(
        [weak](ui::Responder& receiver, ui::EventSubtype motion, const ui::Event* event) {
            if (auto handler = weak.lock()) handler->swizzleUIWindowMotionEnded(receiver, motion, event);
        });
}

void QRNShakeGestureHandler::swizzleUIWindowMotionEnded(ui::Responder& receiver, ui::EventSubtype motion,
                                                        const ui::Event*) {
    if (motion != ui::EventSubtype::MotionShake) return;
    // Once per shake, at the window it passes: the application beyond an overlay must not count.
    auto* window = dynamic_cast<ui::Window*>(&receiver);
    // A view or the application fails the first test.
    if (!window || dynamic_cast<QRNWindow*>(window)) return;
    showReportScreen();
}

}  // namespace qrn
