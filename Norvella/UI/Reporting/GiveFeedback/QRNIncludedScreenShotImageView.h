#pragma once
// The thumbnail of the give-feedback screen's include-screenshot row. Main thread only (ui::View's setters, which it
// changes its views through, check it).

#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/ImageView.h"

namespace qrn {

// The thumbnail of the include-screenshot row: an image set through it lays the row out again.
class QRNIncludedScreenShotImageView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;
    void setImage(gfx::ImagePtr image);
};

}  // namespace qrn
