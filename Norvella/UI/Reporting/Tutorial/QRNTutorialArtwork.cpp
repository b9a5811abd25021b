#include "Norvella/UI/Reporting/Tutorial/QRNTutorialArtwork.h"

#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"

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

// A phone whose screen area is bordered by 98, 27, 95 and 24 points.
gfx::ImagePtr tutorialPhoneFrame() {
    return tutorialDrawing({231, 513}, [](gfx::Context& c) {
        c.setFillColor(TutorialInk);
        c.fill(gfx::Path::roundedRect({2, 2, 227, 509}, 34));
        c.clearRect({27, 98, 180, 320});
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

// A red note with a pointer on one side (left or top) and its text.
gfx::ImagePtr tutorialNote(const std::string& text, bool pointerLeft) {
    gfx::Size size = pointerLeft ? gfx::Size{150, 52} : gfx::Size{150, 60};
    return tutorialDrawing(size, [text, pointerLeft, size](gfx::Context& c) {
        gfx::Rect body = pointerLeft ? gfx::Rect(12, 2, size.width - 14, size.height - 4)
                                     : gfx::Rect(2, 12, size.width - 4, size.height - 14);
        c.setFillColor(TutorialAccent);
        c.fill(gfx::Path::roundedRect(body, 8));
        c.beginPath();
        if (pointerLeft) {
            c.moveTo(0, size.height * 0.7);
            c.addLineTo(14, size.height * 0.5);
            c.addLineTo(14, size.height * 0.85);
        } else {
            c.moveTo(size.width * 0.756, 0);
            c.addLineTo(size.width * 0.756 - 10, 14);
            c.addLineTo(size.width * 0.756 + 10, 14);
        }
        c.closePath();
        c.fillPath();
        gfx::TextStyle style;
        style.font = gfx::Font::named("HelveticaNeue-Medium", 13);
        style.color = gfx::Color::whiteColor();
        style.alignment = gfx::TextAlignment::Center;
        style.numberOfLines = 2;
        c.drawText(text, gfx::Rect(body.origin.x + 6, body.origin.y + 6, body.size.width - 12, body.size.height - 10), style);
    });
}

gfx::ImagePtr tutorialArtwork(const std::string& name) {
    if (name == "phoneFrameImage") return tutorialPhoneFrame();
    if (name == "welcomeMessageMask") return tutorialWelcomeMask();
    if (name == "tutorialShakeIphoneImage") return tutorialShakePhone();
    if (name == "tutorialShakeDeviceShadowImage") return tutorialShakeShadow();
    if (name == "tutorialShakeAnnotationsImage") return tutorialShakeMarks();
    if (name == "tutorialBugScreenshotsAnnotation") return tutorialNote("Add screenshots of the problem", true);
    if (name == "tutorialBugDescriptionAnnotation") return tutorialNote("Describe what went wrong", false);
    if (name == "tutorialFeedbackRatingAnnotation") return tutorialNote("Rate the app", true);
    if (name == "tutorialFeedbackDescriptionAnnotation") return tutorialNote("Tell us what you think", true);
    return nullptr;
}

}  // namespace

gfx::ImagePtr QRNTutorialImageNamed(const std::string& name) {
    if (auto image = qrn_imageNamed(name)) return image;
    static std::map<std::string, gfx::ImagePtr> drawn;
    auto found = drawn.find(name);
    if (found != drawn.end()) return found->second;
    return drawn[name] = tutorialArtwork(name);
}

}  // namespace qrn
