#pragma once
// The sketching screen's content: the screenshot fitted into the view on black, the drawing layer
// exactly over the visible picture, the clear and tool-switch buttons in the bottom corners
// (invisible until shown), and a hint that tells how to hide and show them. Main thread only (ui::View's setters, which
// it changes its views through, check it).

#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Quillory/PreProduction/Sketching/QLYScreenshotDrawingView.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"

#include <memory>
#include <string>

namespace qly {

class QLYSketchingScreenshotView : public QLYBasicView {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double ButtonMargin = 20;
    static constexpr double HintFadeDuration = 0.2;
    static constexpr double HintShowTime = 2.0;
    // The tool switch's label: the tool it draws with now.
    static std::string drawTypeLabel(bool spray) { return spray ? "Spray" : "Pencil"; }

    explicit QLYSketchingScreenshotView(Private, const gfx::Rect& frame = {}) : QLYBasicView(frame) {}
    // initWithFrame:andScreenShot:savedOverlayImage:
    static std::shared_ptr<QLYSketchingScreenshotView> make(const gfx::Rect& frame, gfx::ImagePtr screenShot,
                                                            gfx::ImagePtr savedOverlayImage);

    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::ImageView>& screenShotImageView() const { return screenShotImageView_; }
    const std::shared_ptr<QLYScreenshotDrawingView>& drawImageOverlayView() const { return drawImageOverlayView_; }
    const std::shared_ptr<ui::Button>& clearButton() const { return clearButton_; }
    const std::shared_ptr<ui::Button>& drawTypeButton() const { return drawTypeButton_; }
    const std::shared_ptr<ui::Label>& hintLabel() const { return hintLabel_; }

    // The overlay is the pair of buttons: alpha 1 when visible, 0 when not; only a change acts.
    bool isOverlayVisible() const { return isOverlayVisible_; }
    void setIsOverlayVisible(bool visible);
    void setOverlayVisible(bool visible, bool animated);
    // The buttons fade in, and the hint shows unless it is showing already.
    void showInterface();
    void presentInfoToast();

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::ImageView> screenShotImageView_;
    std::shared_ptr<QLYScreenshotDrawingView> drawImageOverlayView_;
    std::shared_ptr<ui::Label> hintLabel_;
    std::shared_ptr<ui::Button> clearButton_;
    std::shared_ptr<ui::Button> drawTypeButton_;
    bool isOverlayVisible_ = false;
};

}  // namespace qly
