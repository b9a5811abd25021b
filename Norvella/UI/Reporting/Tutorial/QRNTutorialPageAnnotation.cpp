/*
 * Shows an annotation's picture on a clear background, with the layer's anchor point set to the
 * picture's pinned point.
 */
#include "Norvella/UI/Reporting/Tutorial/QRNTutorialPageAnnotation.h"

namespace qrn {

QRNTutorialPageAnnotationView::QRNTutorialPageAnnotationView(std::shared_ptr<QRNTutorialPageAnnotation> annotation)
    : ui::ImageView(annotation ? annotation->image : nullptr) {
    setBackgroundColor(gfx::Color::clearColor());
    if (annotation) layer()->setAnchorPoint(annotation->anchorPoint);
}

}  // namespace qrn
