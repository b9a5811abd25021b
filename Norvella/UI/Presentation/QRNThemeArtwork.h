#pragma once
// The SDK's own artwork for the theme images, drawn in code at the pixel sizes of a scale-3
// screen and handed out as the Base64 text of an RGBA PNG file, as themes answer images.

#include <string>

namespace qrn {

enum class QRNThemeArtwork {
    Logo,                  // 320 x 117
    DeleteButton,          // 68 x 68
    Cross,                 // 72 x 72
    DeleteButtonCross,     // 27 x 27
    PencilButton,          // 132 x 132
    SelectedPencilButton,  // 132 x 132
    SprayButton,           // 132 x 132
    SelectedSprayButton,   // 132 x 132
    Star,                  // 105 x 105
    SelectedStar,          // 105 x 105
    Bug,                   // 237 x 237
    Feed,                  // 237 x 237
    LoginIcon,             // 45 x 50
    PasswordIcon,          // 45 x 50
    Exclamark,             // 81 x 81
};

// Drawn once per process and kept.
const std::string& QRNThemeArtworkBase64(QRNThemeArtwork artwork);

}  // namespace qrn
