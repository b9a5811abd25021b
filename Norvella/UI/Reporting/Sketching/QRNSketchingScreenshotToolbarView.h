#pragma once
// The screenshot editor's toolbar: three equal cells, pencil, spray and clear, divided by two
// hairlines. A selected tool shows its selected image on the blue selection background. Style 1
// shows the full-size tool images, style 0 the small ones (a phone held sideways), any other style
// none. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qrn {

class QRNSketchingScreenshotToolbarView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    // initWithFrame: the buttons and separators added; images come with the first setStyle.
    static std::shared_ptr<QRNSketchingScreenshotToolbarView> make(const gfx::Rect& frame = {});
    explicit QRNSketchingScreenshotToolbarView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}

    static constexpr double HorizontalImageScale = 0.7;

    int style() const { return style_; }
    void setStyle(int style);
    void configureButtonImages();
    void layoutSubviews() override;

    const std::shared_ptr<ui::Button>& clearButton() const { return clearButton_; }
    const std::shared_ptr<ui::Button>& pencilButton() const { return pencilButton_; }
    const std::shared_ptr<ui::Button>& sprayButton() const { return sprayButton_; }
    const ui::ViewPtr& firstVerticalSeparator() const { return firstVerticalSeparator_; }
    const ui::ViewPtr& secondVerticalSeparator() const { return secondVerticalSeparator_; }
    const gfx::ImagePtr& selectedPencilImage() const { return selectedPencilImage_; }
    const gfx::ImagePtr& pencilImage() const { return pencilImage_; }
    const gfx::ImagePtr& selectedSprayImage() const { return selectedSprayImage_; }
    const gfx::ImagePtr& sprayImage() const { return sprayImage_; }
    const gfx::ImagePtr& horizontalSelectedPencilImage() const { return horizontalSelectedPencilImage_; }
    const gfx::ImagePtr& horizontalPencilImage() const { return horizontalPencilImage_; }
    const gfx::ImagePtr& horizontalSelectedSprayImage() const { return horizontalSelectedSprayImage_; }
    const gfx::ImagePtr& horizontalSprayImage() const { return horizontalSprayImage_; }

private:
    void buildParts();

    int style_ = -1;
    std::shared_ptr<ui::Button> clearButton_;
    std::shared_ptr<ui::Button> pencilButton_;
    std::shared_ptr<ui::Button> sprayButton_;
    ui::ViewPtr firstVerticalSeparator_;
    ui::ViewPtr secondVerticalSeparator_;
    gfx::ImagePtr selectedPencilImage_, pencilImage_, selectedSprayImage_, sprayImage_;
    gfx::ImagePtr horizontalSelectedPencilImage_, horizontalPencilImage_, horizontalSelectedSprayImage_,
        horizontalSprayImage_;
};

}  // namespace qrn
