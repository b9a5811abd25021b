#pragma once
// The edition's layout of the give-feedback view (the theme's layoutForGiveFeedbackView): the rows
// along the bottom, side by side in one 160-point band when wide, stacked when tall; the
// description fills what is left above them and above the keyboard. On a pad the rows rise with
// the keyboard; on a phone the keyboard covers them, and a row it would only cut sits on it.

#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackViewLayout.h"

namespace qrn {

class QRNZEVGiveFeedbackViewLayout : public QRNGiveFeedbackViewLayout {
public:
    static constexpr double BandHeight = 160;

    void layoutSubviewsVertically() override;
    void layoutSubviewsHorizontally() override;
};

}  // namespace qrn
