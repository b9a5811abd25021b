/*
 * Makes new images by drawing into bitmap contexts, or by passing the work to gfx::Image::resized
 * and QRNImageRotatedByRadians. The drawing functions get their context from canvas and return
 * null without one. Each sets a clip, blend mode or fill colour before the drawing it applies to,
 * and calls makeImage last.
 */
#include "Norvella/Utility/Categories/UIImage+QRNAdditions.h"

#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Path.h"
#include "Platform/UIKit/Screen.h"

#include <cmath>

namespace qrn {

namespace {

// Falls back to a scale of 1 when there is no main screen.
double mainScreenScale() {
    auto screen = ui::Screen::mainScreen();
    return screen ? screen->scale() : 1.0;
}

gfx::ContextPtr canvas(gfx::Size size, double scale) { return gfx::Context::makeBitmap(size, scale, false); }

}  // namespace

gfx::ImagePtr qrn_roundWithRadius(const gfx::Image& image, double radius) {
    gfx::Rect whole(gfx::Point{}, image.size());
    auto context = canvas(whole.size, mainScreenScale());
    if (!context) return nullptr;
    // The clip affects only later drawing, so it must come before drawImage; the corners outside
    // it are left undrawn.
    context->addClip(gfx::Path::roundedRect(whole, radius));
    context->drawImage(image, whole);
    return context->makeImage();
}

gfx::ImagePtr qrn_createColouredImage(const gfx::Image& image, const gfx::Color& colour) {
    gfx::Rect whole(gfx::Point{}, image.size());
    // A scale of 0 or less is replaced by 1.
    auto context = canvas(whole.size, image.scale() > 0 ? image.scale() : 1.0);
    if (!context) return nullptr;
    context->drawImage(image, whole);
    // The image must already be on the canvas: SourceIn multiplies the fill by the alpha found
    // there, so a half-transparent pixel ends as the colour at half its alpha and an empty one
    // stays empty.
    context->setBlendMode(gfx::BlendMode::SourceIn);
    context->setFillColor(colour);
    context->fillRect(whole);
    return context->makeImage();
}

gfx::ImagePtr qrn_imageWithScale(const gfx::Image& image, double factor) {
    gfx::Size size = image.size();
    // The cut comes before the factor and the product isn't rounded: a width of 11.7 times 1.5
    // gives 16.5.
    return qrn_imageWithSize(image, {std::trunc(size.width) * factor, std::trunc(size.height) * factor});
}

gfx::ImagePtr qrn_imageWithSize(const gfx::Image& image, gfx::Size size) {
    return image.resized(size, mainScreenScale(), false);
}

gfx::ImagePtr qrn_imageRotatedByRadians(const gfx::Image& image, double radians, bool opaque) {
    return QRNImageRotatedByRadians(image, radians, opaque);
}

gfx::ImagePtr qrn_imageWithColor(const gfx::Color& colour, gfx::Size size) {
    auto context = canvas(size, mainScreenScale());
    if (!context) return nullptr;
    context->setFillColor(colour);
    context->fillRect(gfx::Rect(gfx::Point{}, size));
    return context->makeImage();
}

gfx::ImagePtr qrn_imageGradientWithStartColor(const gfx::Color& startColor, const gfx::Color& endColor,
                                              gfx::Size size) {
    auto context = canvas(size, mainScreenScale());
    if (!context) return nullptr;
    gfx::Gradient gradient{{startColor, endColor}, {0.0, 1.0}};
    // The gradient runs along the longer side; a square counts as tall and runs from top to
    // bottom.
    gfx::Point end = size.width <= size.height ? gfx::Point{0, size.height} : gfx::Point{size.width, 0};
    context->drawLinearGradient(gradient, gfx::Point{}, end);
    return context->makeImage();
}

}  // namespace qrn
