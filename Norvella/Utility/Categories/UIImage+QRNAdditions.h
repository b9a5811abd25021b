#pragma once
// Image operations of the SDK's screens: rounding, tinting, scaling, rotation, and one-colour and
// gradient images. Each draws into a new bitmap canvas and answers its image (none when the canvas
// would be empty). Main thread only (unchecked: each draws into a canvas of its own).

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

namespace qrn {

// Clipped to a rounded rectangle of the image's size, at the main screen's scale.
gfx::ImagePtr qrn_roundWithRadius(const gfx::Image& image, double radius);
// Every pixel takes the colour with the image's own alpha, at the image's scale.
gfx::ImagePtr qrn_createColouredImage(const gfx::Image& image, const gfx::Color& colour);
// The image's width and height, each cut to a whole number, times the factor.
gfx::ImagePtr qrn_imageWithScale(const gfx::Image& image, double factor);
// Stretched to the size in points, at the main screen's scale.
gfx::ImagePtr qrn_imageWithSize(const gfx::Image& image, gfx::Size size);
// As QRNImageRotatedByRadians (the canvas follows the interface orientation).
gfx::ImagePtr qrn_imageRotatedByRadians(const gfx::Image& image, double radians, bool opaque);

// A canvas of that size filled with the colour, at the main screen's scale.
gfx::ImagePtr qrn_imageWithColor(const gfx::Color& colour, gfx::Size size);
// From the start colour to the end colour: top to bottom unless the size is wider than high,
// then left to right.
gfx::ImagePtr qrn_imageGradientWithStartColor(const gfx::Color& startColor, const gfx::Color& endColor, gfx::Size size);

}  // namespace qrn
