#pragma once
// The older edition's own pictures for its theme images, drawn in code at a given pixel size (the
// half-size variants are the same drawings, smaller) and handed out as Base64 text of an RGBA PNG.

#include <string>

namespace qly {

enum class QLYArtwork {
    Logo,
    Button,
    LoginTextFieldFrame,
    Pictogram,
    EraserButton,
    DeleteButton,
    Cross,
    PencilButton,
    SprayButton,
    BugOn,
    BugOff,
    DragArea,
    DragBackground,
    DragArrow,
};

// Drawn once per process and size, and kept.
const std::string& QLYArtworkBase64(QLYArtwork artwork, int pixelWidth, int pixelHeight);

}  // namespace qly
