/*
 * Each touch readies the bitmap, lets the current tool draw into it and copies the result into
 * drawingImage_, which is all that drawRect paints. The bitmap is thus the working surface and the
 * image both the visible sketch and the source from which a new bitmap is filled. A change of size
 * is noticed only at the next touch, by comparing the image with the bounds.
 */
#include "Norvella/UI/Reporting/Sketching/QRNScreenshotDrawingView.h"

#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Event.h"

#include <cmath>

namespace qrn {

QRNScreenshotDrawingView::QRNScreenshotDrawingView(Private, const gfx::Rect& frame)
    : ui::View(frame),
      pencil_(std::make_shared<QRNSketchingToolPencil>()),
      spray_(std::make_shared<QRNSketchingToolSpray>()),
      currentTool_(pencil_) {
    setOpaque(false);
    setBackgroundColor(std::nullopt);
}

std::shared_ptr<QRNScreenshotDrawingView> QRNScreenshotDrawingView::make(gfx::ImagePtr savedOverlayImage,
                                                                         gfx::ImagePtr screenShot) {
    auto view = std::make_shared<QRNScreenshotDrawingView>(Private{});
    view->drawingImage_ = std::move(savedOverlayImage);
    view->screenShot_ = std::move(screenShot);
    return view;
}

void QRNScreenshotDrawingView::switchToType(int type) {
    if (type == QRNSketchingToolTypePencil)
        currentTool_ = pencil_;
    else if (type == QRNSketchingToolTypeSpray)
        currentTool_ = spray_;
}

void QRNScreenshotDrawingView::clearSketches() {
    drawingImage_.reset();
    touchDrawingContext_.reset();
    setNeedsDisplay();
}

void QRNScreenshotDrawingView::touchesBegan(const ui::TouchSet& touches, const ui::Event*) {
    // Only the first touch of the set draws, so further fingers in the same set leave no marks.
    if (!touches.empty()) drawLineForTouch(*touches.front(), QRNTouchDrawingStateBegan);
}

void QRNScreenshotDrawingView::touchesMoved(const ui::TouchSet& touches, const ui::Event*) {
    if (!touches.empty()) drawLineForTouch(*touches.front(), QRNTouchDrawingStateMoved);
}

void QRNScreenshotDrawingView::touchesEnded(const ui::TouchSet& touches, const ui::Event*) {
    if (!touches.empty()) drawLineForTouch(*touches.front(), QRNTouchDrawingStateEnded);
}

void QRNScreenshotDrawingView::drawLineForTouch(const ui::Touch& touch, int touchDrawingState) {
    const gfx::Point location = touch.locationInView(this);
    const QRNPoint point{location.x, location.y};
    prepareTouchDrawingContext();
    // Without a bitmap the tools have nothing to draw into; the touch is dropped and the sketch
    // stays as it was.
    if (!touchDrawingContext_) return;
    switch (touchDrawingState) {
        case QRNTouchDrawingStateBegan: currentTool_->beginTouch(&touch, point); break;
        case QRNTouchDrawingStateMoved: currentTool_->moveTouch(&touch, point); break;
        case QRNTouchDrawingStateEnded: currentTool_->endTouch(&touch, point); break;
        default: break;
    }
    drawingImage_ = touchDrawingContext_->makeImage();
    setNeedsDisplay();
}

// With rounded bounds of 375 by 667, a 375 by 667 sketch gives false; once the bounds become 667
// by 375 it gives true. No sketch counts as 0 by 0, so any view of non-zero rounded size then
// gives true.
bool QRNScreenshotDrawingView::viewWasRotated() const {
    const gfx::Size size = bounds().size;
    const gfx::Size sketch = drawingImage_ ? drawingImage_->size() : gfx::Size{};
    return sketch.width != std::round(size.width) || sketch.height != std::round(size.height);
}

void QRNScreenshotDrawingView::prepareTouchDrawingContext() {
    if (touchDrawingContext_ && !viewWasRotated()) return;
    touchDrawingContext_.reset();
    const gfx::Size size{std::round(bounds().size.width), std::round(bounds().size.height)};
    touchDrawingContext_ = gfx::Context::makeBitmap(size, screenShot_ ? screenShot_->scale() : 0, false);
    if (!touchDrawingContext_) return;
    // Width and height are stretched separately to the current bounds, so earlier marks keep their
    // relative place in the view.
    if (drawingImage_)
        touchDrawingContext_->drawImage(*drawingImage_, {0, 0, bounds().size.width, bounds().size.height});
    drawingImage_ = touchDrawingContext_->makeImage();
    // Both tools get the new bitmap, not just the current one, because switchToType only swaps the
    // pointer and prepares nothing.
    pencil_->prepare(touchDrawingContext_.get());
    spray_->prepare(touchDrawingContext_.get());
}

void QRNScreenshotDrawingView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (context && drawingImage_) context->drawImage(*drawingImage_, bounds());
}

}  // namespace qrn
