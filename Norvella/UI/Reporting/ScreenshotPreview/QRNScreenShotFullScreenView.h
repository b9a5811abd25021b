#pragma once
// A screenshot over the whole of its view, aspect-fit and centred, on a darkened backdrop that
// starts transparent. Main thread only.

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qrn {

class QRNScreenShotFullScreenView : public ui::View {
public:
    using ui::View::View;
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
