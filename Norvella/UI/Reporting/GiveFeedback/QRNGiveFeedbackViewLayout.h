#pragma once
// The plain layout of the give-feedback view (the base theme's layoutForGiveFeedbackView): tall,
// the rating and include rows on top, sliding up only when the keyboard would cover the
// description's last 100 points; wide, the rows on the left half and the description beside them.

#include "Norvella/UI/Presentation/QRNViewLayout.h"

#include <memory>

namespace qrn {

class QRNGiveFeedbackView;

class QRNGiveFeedbackViewLayout : public QRNViewLayout {
public:
    // The layout's view when it is a give-feedback view, else none.
    std::shared_ptr<QRNGiveFeedbackView> feedbackView() const;

    void layoutSubviewsVertically() override;
    void layoutSubviewsHorizontally() override;

    void updateSubviewSizesForAvailableRect(const gfx::Rect& rect);
    void baseLayoutSubview();
    double calculatePortraitInitialPositionY() const;
};

}  // namespace qrn
