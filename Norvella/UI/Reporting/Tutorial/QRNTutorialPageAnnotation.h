#pragma once
// An explanatory picture of a tutorial demo page and the view that shows it, pinned to a control
// of the miniature screen by the control's accessibility label. Main thread only (unchecked: a record of values, and an
// image view whose ui::View setters check).

#include "Platform/Components/Injection/Injector.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/ImageView.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNTutorialPageAnnotationView;

// An explanatory picture pinned to a control of the miniature screen.
class QRNTutorialPageAnnotation : public base::Object {
public:
    gfx::ImagePtr image;
    // In unit coordinates of the picture: the point pinned to the control.
    gfx::Point anchorPoint;
    std::optional<std::string> annotatedViewLabel;
    // In unit coordinates of the control's frame size; above 1 lies beyond its right or bottom edge.
    gfx::Point annotatedViewAnchorPoint;
    std::shared_ptr<QRNTutorialPageAnnotationView> annotationView;
};

class QRNTutorialPageAnnotationView : public ui::ImageView {
public:
    using injectionInitializer = di::Initializer<std::shared_ptr<QRNTutorialPageAnnotation>>;
    explicit QRNTutorialPageAnnotationView(std::shared_ptr<QRNTutorialPageAnnotation> annotation = nullptr);
};

}  // namespace qrn
