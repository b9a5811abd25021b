#pragma once
// A layout that hands its passes to a portrait or a landscape arrangement, as the tutorial's pages
// use it. Main thread only (ui::View's setters, which it places views through, check it).

#include "Norvella/UI/Presentation/QRNViewLayout.h"

#include <memory>

namespace qrn {

// A layout that hands its passes to a portrait or a landscape arrangement: landscape exactly when
// the view is wider than high.
class QRNOrientationAwareLayout : public QRNViewLayout {
public:
    void configureView(ui::View& view) override;
    void layoutSubviewsVertically() override;
    void layoutSubviewsHorizontally() override;

    std::shared_ptr<QRNLayout> portraitLayout;
    std::shared_ptr<QRNLayout> landscapeLayout;
};

}  // namespace qrn
