#pragma once
// The sketch layer of the screenshot editor: a transparent view over the displayed screenshot that
// turns touches into marks of the current tool (the pencil at start, or the spray). The sketch is
// one image of the view's rounded size in points at the screenshot's scale. The bitmap the tools
// draw into is the view's own and is kept from one touch to the next; it is made at the first
// touch and made again at the next touch after a size change, with the sketch so far scaled into
// it. Main thread only (ui::View's setters, which it changes its views through, check it).

#include "Norvella/UI/Reporting/Sketching/QRNSketchingTools.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qrn {

enum QRNTouchDrawingState : int {
    QRNTouchDrawingStateBegan = 0,
    QRNTouchDrawingStateMoved = 1,
    QRNTouchDrawingStateEnded = 2,
};

enum QRNSketchingToolType : int { QRNSketchingToolTypePencil = 0, QRNSketchingToolTypeSpray = 1 };

class QRNScreenshotDrawingView : public ui::View {
    // Only make() builds one: it draws over the screenshot and overlay given there.
    struct Private {
        explicit Private() = default;
    };

public:
    // initWithFrame: both tools, the pencil selected, not opaque, no background.
    explicit QRNScreenshotDrawingView(Private, const gfx::Rect& frame = {});
    // initWithSavedOverlayImage:screenShot: the sketch of an earlier edit (or none) over the
    // screenshot, whose scale the sketch takes.
    static std::shared_ptr<QRNScreenshotDrawingView> make(gfx::ImagePtr savedOverlayImage, gfx::ImagePtr screenShot);

    // 0 the pencil, 1 the spray; any other value keeps the current tool.
    void switchToType(int type);
    // The sketch goes, and with it the bitmap, until the next touch.
    void clearSketches();
    // The sketch so far; none when nothing was drawn and no overlay was given.
    const gfx::ImagePtr& sketchImage() const { return drawingImage_; }

    const std::shared_ptr<QRNSketchingToolPencil>& pencil() const { return pencil_; }
    const std::shared_ptr<QRNSketchingToolSpray>& spray() const { return spray_; }
    const std::shared_ptr<QRNSketchingToolProtocol>& currentTool() const { return currentTool_; }
    const gfx::ImagePtr& screenShot() const { return screenShot_; }
    void setScreenShot(gfx::ImagePtr image) { screenShot_ = std::move(image); }
    const gfx::ImagePtr& drawingImage() const { return drawingImage_; }
    void setDrawingImage(gfx::ImagePtr image) { drawingImage_ = std::move(image); }
    const gfx::ContextPtr& touchDrawingContext() const { return touchDrawingContext_; }

    // The touch's location, then the tool for the state (0 began, 1 moved, 2 ended).
    void drawLineForTouch(const ui::Touch& touch, int touchDrawingState);
    void prepareTouchDrawingContext();
    // The sketch's size differs from the rounded bounds.
    bool viewWasRotated() const;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void drawRect(const gfx::Rect& rect) override;

private:
    std::shared_ptr<QRNSketchingToolPencil> pencil_;
    std::shared_ptr<QRNSketchingToolSpray> spray_;
    std::shared_ptr<QRNSketchingToolProtocol> currentTool_;
    gfx::ImagePtr screenShot_;
    gfx::ImagePtr drawingImage_;
    gfx::ContextPtr touchDrawingContext_;
};

}  // namespace qrn
