/*
 * Turns touches into a sketch held in two forms: a bitmap context the tools draw into, and an
 * image taken from it that drawRect shows and the owner reads. Every touch goes through
 * drawLineForTouch, which first makes sure the bitmap fits the view and then calls the current
 * tool. Clearing drops both forms, and the next touch builds them again.
 */
#include "Quillory/PreProduction/Sketching/QLYScreenshotDrawingView.h"

#include "Platform/Graphics/ImageContext.h"

namespace qly {

// currentTool_ copies pencil_, so it must stay declared after pencil_ in the class: members are
// initialised in declaration order.
QLYScreenshotDrawingView::QLYScreenshotDrawingView(Private, const gfx::Rect& frame)
    : ui::View(frame),
      pencil_(std::make_shared<QLYSketchingToolPencil>()),
      spray_(std::make_shared<QLYSketchingToolSpray>()),
      currentTool_(pencil_) {
    setOpaque(false);
    setBackgroundColor(std::nullopt);
}

std::shared_ptr<QLYScreenshotDrawingView> QLYScreenshotDrawingView::make(gfx::ImagePtr savedOverlayImage,
                                                                         gfx::ImagePtr screenShot) {
    auto view = std::make_shared<QLYScreenshotDrawingView>(Private{});
    view->drawingImage_ = std::move(savedOverlayImage);
    view->screenShot_ = std::move(screenShot);
    return view;
}

// Compares and swaps pointers only; both tools live as long as the view, so each keeps its own
// state across switches.
void QLYScreenshotDrawingView::switchType() {
    if (currentTool_ == pencil_)
        currentTool_ = spray_;
    else
        currentTool_ = pencil_;
}

void QLYScreenshotDrawingView::clearSketches() {
    drawingImage_.reset();
    setTouchDrawingContext(nullptr);
    setNeedsDisplay();
}

void QLYScreenshotDrawingView::setTouchDrawingContext(gfx::ContextPtr context) {
    if (context == touchDrawingContext_) return;
    touchDrawingContext_ = std::move(context);
}

void QLYScreenshotDrawingView::prepareTouchDrawingContext() {
    const gfx::Size size = bounds().size;
    // The image's size stands in for the bitmap's, so both must be present and match the view. A
    // view going from 320 x 480 to 480 x 320 fails the test and gets a new bitmap.
    if (touchDrawingContext_ && drawingImage_ && drawingImage_->size() == size) return;
    setTouchDrawingContext(nullptr);
    auto context = gfx::Context::makeBitmap(size, screenShot_ ? screenShot_->scale() : 0, false);
    if (!context) return;
    // Carries the earlier sketch over, stretched to the new size; a saved overlay enters the
    // bitmap the same way.
    if (drawingImage_) context->drawImage(*drawingImage_, {0, 0, size.width, size.height});
    // Taken at once so that the size test above passes at the next touch; otherwise a first touch
    // without a move would leave no image, and the bitmap would be rebuilt.
    drawingImage_ = context->makeImage();
    setTouchDrawingContext(context);
    // Both tools get the new bitmap, not just the current one, because switchType does not prepare
    // the tool it selects.
    pencil_->prepare(context.get());
    spray_->prepare(context.get());
}

void QLYScreenshotDrawingView::drawLineForTouch(const ui::Touch& touch, int touchDrawingState) {
    const gfx::Point point = touch.locationInView(this);
    prepareTouchDrawingContext();
    // Without a bitmap the touch is dropped before it reaches a tool.
    if (!touchDrawingContext_) return;
    switch (touchDrawingState) {
        case QLYTouchDrawingStateBegan: currentTool_->beginTouch(&touch, point); break;
        case QLYTouchDrawingStateMoved:
            currentTool_->moveTouch(&touch, point);
            drawingImage_ = touchDrawingContext_->makeImage();
            setNeedsDisplay();
            break;
        case QLYTouchDrawingStateEnded: currentTool_->endTouch(&touch, point); break;
        default: break;
    }
}

void QLYScreenshotDrawingView::touchesBegan(const ui::TouchSet& touches, const ui::Event*) {
    // Only the first touch of a set draws, here and in the two methods below; other fingers are
    // ignored.
    if (!touches.empty()) drawLineForTouch(*touches.front(), QLYTouchDrawingStateBegan);
}

void QLYScreenshotDrawingView::touchesMoved(const ui::TouchSet& touches, const ui::Event*) {
    if (!touches.empty()) drawLineForTouch(*touches.front(), QLYTouchDrawingStateMoved);
}

void QLYScreenshotDrawingView::touchesEnded(const ui::TouchSet& touches, const ui::Event*) {
    if (!touches.empty()) drawLineForTouch(*touches.front(), QLYTouchDrawingStateEnded);
}

void QLYScreenshotDrawingView::drawRect(const gfx::Rect& rect) {
    auto context = gfx::currentContext();
    if (context && drawingImage_) context->drawImage(*drawingImage_, rect);
}

}  // namespace qly
