#pragma once
// A screenshot over the whole of its view, aspect-fit and centred, on a darkened backdrop that
// starts transparent. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qrn {

class QRNScreenShotFullScreenView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNScreenShotFullScreenView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    // initWithScreenShot:
    static std::shared_ptr<QRNScreenShotFullScreenView> make(gfx::ImagePtr screenShot);

    const ui::ViewPtr& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<ui::ImageView>& screenShotImageView() const { return screenShotImageView_; }

    void layoutSubviews() override;

private:
    ui::ViewPtr backgroundView_;
    std::shared_ptr<ui::ImageView> screenShotImageView_;
};

}  // namespace qrn
