/*
 * Turns a keyboard notification's user info into the numbers a view needs to move along with the
 * keyboard. Each function gives zero when its entry is missing.
 */
#include "Norvella/Utility/Categories/NSDictionary+QRNAdditions.h"

#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UIKit/Application.h"

namespace qrn {

double qrn_keyboardAnimationDuration(const base::Value& userInfo) {
    return static_cast<double>(
        static_cast<float>(base::numberFor(userInfo, ui::KeyboardAnimationDurationUserInfoKey).value_or(0)));
}

unsigned qrn_keyboardAnimation(const base::Value& userInfo) {
    // Read as the platform's integer value of a number, whether it came as an integer or not.
    auto curve = static_cast<long long>(base::numberFor(userInfo, ui::KeyboardAnimationCurveUserInfoKey).value_or(0));
    // The low 16 bits stay clear, so other animation options can be joined with a bitwise or.
    return static_cast<unsigned>(curve) << 16;
}

double qrn_keyboardHeightForOrientation(const base::Value& userInfo, ui::InterfaceOrientation orientation) {
    const base::Value* end = base::find(userInfo, ui::KeyboardFrameEndUserInfoKey);
    std::optional<gfx::Rect> frame = end ? ui::rectFromValue(*end) : std::nullopt;
    if (!frame) return 0;
    bool landscape = orientation == ui::InterfaceOrientation::LandscapeLeft ||
                     orientation == ui::InterfaceOrientation::LandscapeRight;
    // Compared as numbers, "10.0" comes after "8.0"; as plain text it would come before.
    bool before8 = base::compareNumeric(QRNUtilities::systemVersionText(), "8.0") == base::ComparisonResult::Ascending;
    // Before 8.0 in landscape, an end frame 162 wide and 480 high gives 162.
    return before8 && landscape ? frame->size.width : frame->size.height;
}

}  // namespace qrn
