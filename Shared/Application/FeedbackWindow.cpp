/*
 * Asks the SDK for its form when a shake begins, and turns an exception from that call into a log
 * line.
 */
#include "Shared/Application/FeedbackWindow.h"

#include "Norvella/Wiring/TQDLogger.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/Event.h"
#include "Shared/Application/VKOLog.h"

namespace vko {

BASE_REGISTER_CLASS(FeedbackWindow, "FeedbackWindow");

void FeedbackWindow::motionBegan(ui::EventSubtype motion, const ui::Event* event) {
    if (motion != ui::EventSubtype::MotionShake) return;
    // A null event passes this test, leaving the subtype alone to identify the shake.
    if (event && event->type() != ui::EventType::Motion) return;
    try {
        qrn::TQDLogger::feedback();
    } catch (const base::Exception& exception) {
        VKOLog("FeedbackWindow: shake ignored, %@: %@", exception.name(), exception.reason());
    }
}

}  // namespace vko
