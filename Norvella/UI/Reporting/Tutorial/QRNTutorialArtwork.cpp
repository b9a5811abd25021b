#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"

#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"

#include <algorithm>
#include <functional>
#include <map>
#include <numbers>

namespace qrn {

namespace {

const gfx::Color TutorialInk = gfx::Color(0.16, 0.17, 0.19, 1);
const gfx::Color TutorialAccent = gfx::Color(0.85, 0.23, 0.2, 1);

gfx::ImagePtr tutorialDrawing(gfx::Size size, const std::function<void(gfx::Context&)>& draw) {
    auto context = gfx::Context::makeBitmap(size, 2, false);
    context->setLineCap(gfx::LineCap::Round);
    context->setLineJoin(gfx::LineJoin::Round);
    draw(*context);
    return context->makeImage();
}

// A phone whose screen area is bordered by 98, 27, 95 and 24 points. The outline fills the picture
// (anything behind it shows only through the screen area), and the bezel reaches a point into the
// screen area, over the miniature's edges, so that no rounding of the frame leaves a gap.
gfx::ImagePtr tutorialPhoneFrame() {
    return tutorialDrawing({QRNTutorialPhoneFrameWidth, 513}, [](gfx::Context& c) {
        c.setFillColor(TutorialInk);
        c.fill(gfx::Path::roundedRect({0, 0, QRNTutorialPhoneFrameWidth, 513}, QRNTutorialPhoneFrameCornerRadius));
        c.clearRect({28, 99, 178, 318});
        c.setFillColor(gfx::Color(0.35, 0.36, 0.4, 1));
        c.fill(gfx::Path::roundedRect({88, 52, 55, 8}, 4));
        c.setStrokeColor(gfx::Color(0.35, 0.36, 0.4, 1));
        c.setLineWidth(3);
        c.strokeEllipseInRect({96, 438, 40, 40});
    });
}

// Opaque where the page shows: a card with round corners; the top and bottom 19 points hold them.
gfx::ImagePtr tutorialWelcomeMask() {
    return tutorialDrawing({60, 60}, [](gfx::Context& c) {
        c.setFillColor(gfx::Color::blackColor());
        c.fill(gfx::Path::roundedRect({0, 0, 60, 60}, 16));
    });
}

gfx::ImagePtr tutorialShakePhone() {
    return tutorialDrawing({110, 200}, [](gfx::Context& c) {
        c.setFillColor(TutorialInk);
        c.fill(gfx::Path::roundedRect({2, 2, 106, 196}, 16));
        c.setFillColor(gfx::Color(0.78, 0.86, 0.95, 1));
        c.fillRect({10, 28, 90, 140});
        c.setFillColor(gfx::Color(0.35, 0.36, 0.4, 1));
        c.fillEllipseInRect({46, 175, 18, 18});
        c.fill(gfx::Path::roundedRect({40, 13, 30, 5}, 2.5));
    });
}

gfx::ImagePtr tutorialShakeShadow() {
    return tutorialDrawing({120, 16}, [](gfx::Context& c) {
        c.setFillColor(gfx::Color(0, 0, 0, 0.18));
        c.fillEllipseInRect({0, 0, 120, 16});
    });
}

// Motion marks on both sides of the phone.
gfx::ImagePtr tutorialShakeMarks() {
    return tutorialDrawing({200, 200}, [](gfx::Context& c) {
        c.setStrokeColor(TutorialAccent);
        c.setLineWidth(4);
        for (double r : {70.0, 84.0}) {
            c.beginPath();
            c.addArc(100, 100, r, -std::numbers::pi * 0.15, std::numbers::pi * 0.15, true);
            c.strokePath();
            c.beginPath();
            c.addArc(100, 100, r, std::numbers::pi * 0.85, std::numbers::pi * 1.15, true);
            c.strokePath();
        }
    });
}

// A red note with its text and a pointer whose tip is the anchor (in unit coordinates of the
// picture) at which the page pins it: on the left, top or bottom side, whichever edge the anchor
// lies nearest.
gfx::ImagePtr tutorialNote(const std::string& text, gfx::Point anchor) {
    enum class Side { Left, Top, Bottom };
    Side side = anchor.y < 0.1 ? Side::Top : anchor.x < 0.1 ? Side::Left : Side::Bottom;
    // A note pointing down stands above a row of controls: narrow, so that it stays beside what it
    // points at rather than being pushed back over it at the page's edge, with a pointer long
    // enough to clear the row.
    gfx::Size size = side == Side::Left  ? gfx::Size{150, 44}
                     : side == Side::Top ? gfx::Size{150, 60}
                                         : gfx::Size{120, 66};
    gfx::Point tip{anchor.x * size.width, anchor.y * size.height};
    return tutorialDrawing(size, [text, side, size, tip](gfx::Context& c) {
        const double reach = side == Side::Bottom ? 24 : 12;
        gfx::Rect body = side == Side::Left
                             ? gfx::Rect(tip.x + reach, 2, size.width - tip.x - reach - 2, size.height - 4)
                         : side == Side::Top ? gfx::Rect(2, reach, size.width - 4, size.height - reach - 2)
                                             : gfx::Rect(2, 2, size.width - 4, tip.y - reach - 2);
        c.setFillColor(TutorialAccent);
        c.fill(gfx::Path::roundedRect(body, 8));
        c.beginPath();
        c.moveTo(tip.x, tip.y);
        if (side == Side::Left) {
            double middle = std::clamp(tip.y, body.minY() + 12, body.maxY() - 12);
            c.addLineTo(body.minX() + 2, middle - 9);
            c.addLineTo(body.minX() + 2, middle + 9);
        } else {
            double middle = std::clamp(tip.x, body.minX() + 14, body.maxX() - 14);
            double base = side == Side::Top ? body.minY() + 2 : body.maxY() - 2;
            double half = side == Side::Top ? 10 : 7;
            c.addLineTo(middle - half, base);
            c.addLineTo(middle + half, base);
        }
        c.closePath();
        c.fillPath();
        gfx::TextStyle style;
        style.font = gfx::Font::named("HelveticaNeue-Medium", 13);
        style.color = gfx::Color::whiteColor();
        style.alignment = gfx::TextAlignment::Center;
        style.numberOfLines = 2;
        gfx::Size drawn = gfx::boundingSizeOfText(text, style, {body.size.width - 12, body.size.height - 8});
        c.drawText(text,
                   gfx::Rect(body.origin.x + 6, body.midY() - drawn.height / 2, body.size.width - 12, drawn.height),
                   style);
    });
}

gfx::ImagePtr tutorialArtwork(const std::string& name) {
    if (name == "phoneFrameImage") return tutorialPhoneFrame();
    if (name == "welcomeMessageMask") return tutorialWelcomeMask();
    if (name == "tutorialShakeIphoneImage") return tutorialShakePhone();
    if (name == "tutorialShakeDeviceShadowImage") return tutorialShakeShadow();
    if (name == "tutorialShakeAnnotationsImage") return tutorialShakeMarks();
    // The tips are the anchors of the page's table of annotations.
    if (name == "tutorialBugScreenshotsAnnotation") return tutorialNote("Add screenshots of the problem", {0.0, 0.7});
    if (name == "tutorialBugDescriptionAnnotation") return tutorialNote("Describe what went wrong", {0.756, 0.0});
    if (name == "tutorialFeedbackRatingAnnotation") return tutorialNote("Rate the app", {0.22, 0.825});
    if (name == "tutorialFeedbackDescriptionAnnotation") return tutorialNote("Tell us what you think", {0.013, 0.62});
    return nullptr;
}

}  // namespace

gfx::ImagePtr QRNTutorialImageNamed(const std::string& name) {
    base::assertMainThread();
    if (auto image = qrn_imageNamed(name)) return image;
    static std::map<std::string, gfx::ImagePtr> drawn;
    auto found = drawn.find(name);
    if (found != drawn.end()) return found->second;
    return drawn[name] = tutorialArtwork(name);
}

}  // namespace qrn
