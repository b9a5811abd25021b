/*
 * Builds the demo screen in code and registers it as a storyboard. Registration stores
 * defineMainStoryboard under the storyboard's name; that function adds one scene and makes it the
 * initial one. The scene's builder creates the controller and hands it loadDemoViews, which fills
 * the view with two labels and a button wired to the controller's touchedInfo.
 */
#include "Doruvez/MainStoryboard.h"

#include "Doruvez/demoViewController.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Storyboard.h"

namespace doruvez {

namespace {

constexpr const char* DemoScene = "demoViewController";

// The width stretches with the parent while the top and bottom margins share any change in height,
// so a label keeps its side insets and its place around the middle. Zero lines means no limit,
// which the two-line subtitle needs.
std::shared_ptr<ui::Label> demoLabel(const gfx::Rect& frame, const std::string& text, gfx::FontPtr font,
                                     gfx::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin |
                               ui::ViewAutoresizingFlexibleBottomMargin);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

// The info glyph, drawn here: a ring with a dot and a stem.
gfx::ImagePtr infoGlyph(gfx::Color color) {
    const double side = 22;
    // As in UIKit, false keeps the background transparent and a scale of 0 takes the screen's own
    // scale.
    gfx::beginImageContext({side, side}, false, 0);
    if (auto context = gfx::currentContext()) {
        context->setStrokeColor(color);
        context->setFillColor(color);
        context->setLineWidth(1.5);
        // The inset leaves room for the stroke, which straddles the path: half of 1.5 reaches 0.75
        // outwards from 1, so the ring ends 0.25 inside the edge and is not clipped.
        context->addEllipseInRect({1, 1, side - 2, side - 2});
        context->strokePath();
        context->addEllipseInRect({side / 2 - 1.5, 5, 3, 3});
        context->fillPath();
        context->fillRect({side / 2 - 1.25, 9.5, 2.5, 7.5});
    }
    // The image has to be taken while the context is still current, so this comes before the
    // context is ended.
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

// The views the interface file would hold, centred so that they stay in the middle when the
// device turns.
void loadDemoViews(ui::ViewController& controller) {
    auto view = controller.view();
    view->setBackgroundColor(gfx::Color(0.94, 0.95, 0.97, 1.0));
    const gfx::Rect bounds = view->bounds();
    // Each frame is an offset from this line. With a height of 480 it is 240: the title spans 150
    // to 190, the subtitle 195 to 255 and the button 270 to 314.
    const double middle = bounds.size.height / 2;

    auto title = demoLabel({20, middle - 90, bounds.size.width - 40, 40}, "Doruvez", gfx::Font::boldSystemFont(30),
                           gfx::Color(0.13, 0.18, 0.27, 1.0));
    view->addSubview(title);
    auto subtitle = demoLabel({20, middle - 45, bounds.size.width - 40, 60},
                              "A demo host of the Quillory library.\nTap the info button to raise an exception.",
                              gfx::Font::systemFont(15), gfx::Color(0.35, 0.38, 0.45, 1.0));
    view->addSubview(subtitle);

    auto info = ui::Button::buttonWithType(ui::ButtonType::InfoDark);
    info->setFrame({bounds.size.width / 2 - 22, middle + 30, 44, 44});
    info->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                              ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    info->setImage(infoGlyph(gfx::Color(0.0, 0.48, 1.0, 1.0)), ui::ControlStateNormal);
    info->setAccessibilityLabel(InfoButtonLabel);
    // The cast is unchecked: it holds because this loader is given to a demoViewController alone.
    // The controller must already be owned by a shared pointer for shared_from_this to work.
    auto demo = std::static_pointer_cast<demoViewController>(controller.shared_from_this());
    info->addTarget(demo, &demoViewController::touchedInfo, ui::ControlEventTouchUpInside);
    view->addSubview(info);
}

void defineMainStoryboard(ui::Storyboard& board) {
    board.registerScene(DemoScene, [](ui::Storyboard&) {
        auto demo = std::make_shared<demoViewController>();
        demo->setSceneViewLoader(loadDemoViews);
        return std::static_pointer_cast<ui::ViewController>(demo);
    });
    board.setInitialScene(DemoScene);
}

}  // namespace

void registerMainStoryboard() { ui::Storyboard::registerStoryboard(MainStoryboardName, defineMainStoryboard); }

}  // namespace doruvez
