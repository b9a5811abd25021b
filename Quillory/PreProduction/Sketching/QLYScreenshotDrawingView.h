#pragma once
// The transparent drawing layer of the sketching screen, lying exactly over the visible
// screenshot: touches become marks of the current tool (the pencil at start, or the spray). The
// off-screen bitmap the tools draw into is made at the first touch, at the view's size and the
// screenshot's scale, and kept until the view's size changes or the sketch is cleared; only moves
// refresh the visible sketch. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Quillory/PreProduction/Sketching/QLYSketchingTools.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qly {

enum QLYTouchDrawingState : int {
    QLYTouchDrawingStateBegan = 0,
    QLYTouchDrawingStateMoved = 1,
    QLYTouchDrawingStateEnded = 2,
};

class QLYScreenshotDrawingView : public ui::View {
    // Only make() builds one: it draws over the screenshot and overlay given there.
    struct Private {
        explicit Private() = default;
    };

public:
    // initWithFrame: not opaque, both tools, the pencil current.
    explicit QLYScreenshotDrawingView(Private, const gfx::Rect& frame = {});
    // initWithSavedOverlayImage:screenShot: the sketch to start from (or none) over the
    // screenshot, whose scale the bitmap takes.
    static std::shared_ptr<QLYScreenshotDrawingView> make(gfx::ImagePtr savedOverlayImage, gfx::ImagePtr screenShot);

    // Pencil to spray, anything else to pencil.
    void switchType();
    // The whole sketch goes, and the bitmap with it until the next touch.
    void clearSketches();

    // The sketch so far, transparent where nothing was drawn; none before the first touch unless a
    // sketch was given.
    const gfx::ImagePtr& sketchImage() const { return drawingImage_; }
    const gfx::ImagePtr& drawingImage() const { return drawingImage_; }
    const gfx::ImagePtr& screenShot() const { return screenShot_; }
    const std::shared_ptr<QLYSketchingToolPencil>& pencil() const { return pencil_; }
    const std::shared_ptr<QLYSketchingToolSpray>& spray() const { return spray_; }
    const std::shared_ptr<QLYSketchingToolProtocol>& currentTool() const { return currentTool_; }
    const gfx::ContextPtr& touchDrawingContext() const { return touchDrawingContext_; }
    void setTouchDrawingContext(gfx::ContextPtr context);

    void prepareTouchDrawingContext();
    // The touch's location, then the tool for the state (0 began, 1 moved, 2 ended).
    void drawLineForTouch(const ui::Touch& touch, int touchDrawingState);

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void drawRect(const gfx::Rect& rect) override;

private:
    std::shared_ptr<QLYSketchingToolPencil> pencil_;
    std::shared_ptr<QLYSketchingToolSpray> spray_;
    std::shared_ptr<QLYSketchingToolProtocol> currentTool_;
    gfx::ImagePtr drawingImage_;
    gfx::ContextPtr touchDrawingContext_;
    gfx::ImagePtr screenShot_;
};

}  // namespace qly
