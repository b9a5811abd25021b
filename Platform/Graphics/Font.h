#pragma once
// Fonts by name and size. A font the process registered answers its own names; the names the
// apps ask for ("HelveticaNeue-Light", "Avenir Book", ...) map to installed free faces through a
// table; other names are looked up among the installed families and PostScript names; a name
// found nowhere answers none.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

typedef struct _PangoFontDescription PangoFontDescription;

namespace gfx {

class Font;
using FontPtr = std::shared_ptr<const Font>;

class Font final : public base::Object {
public:
    // The font of that name at the size in points, or none when no face answers the name (or the
    // size is negative or not a number). The same name and size answer the same object (until a
    // font registration changes what names mean).
    static FontPtr named(std::string_view name, double pointSize);
    // The platform's system fonts; see setSystemFontNames.
    static FontPtr systemFont(double pointSize);
    static FontPtr boldSystemFont(double pointSize);
    // The names the system-font requests resolve to, process-wide ("HelveticaNeue" and
    // "HelveticaNeue-Bold" until changed). An app that replaces the system font sets both here.
    static void setSystemFontNames(std::string regular, std::string bold);

    // The same face at another size.
    FontPtr withSize(double pointSize) const;

    // The name asked for ("HelveticaNeue-Light").
    const std::string& fontName() const { return fontName_; }
    // The family that name belongs to ("Helvetica Neue").
    const std::string& familyName() const { return familyName_; }
    double pointSize() const { return pointSize_; }
    // The installed family that draws it ("Nimbus Sans"), as the text engine resolved it.
    std::string faceFamily() const;

    // Metrics in points: ascender above the baseline (positive), descender below it (negative),
    // line height = ascender − descender.
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    const PangoFontDescription* pangoDescription() const;
    std::string description() const override;

    // One line of the name table: how a name is drawn.
    struct Face {
        std::string family;  // fontconfig family
        int weight = 400;    // 100..900
        bool italic = false;
        int stretch = 100;  // percent of normal width: 75 condensed, 100 normal
    };

    ~Font() override;

private:
    // Without a face: a name of the table asked for while the font configuration still loads, whose
    // face is picked when the font is first measured or drawn.
    Font(std::string fontName, std::string familyName, std::optional<Face> face, double pointSize);
    void loadMetrics() const;

    std::string fontName_;
    std::string familyName_;
    double pointSize_;
    mutable std::optional<Face> face_;
    mutable PangoFontDescription* description_ = nullptr;
    mutable std::once_flag describedOnce_;
    mutable std::once_flag metricsOnce_;
    mutable double ascender_ = 0;
    mutable double descender_ = 0;
};

// What a registered font file calls itself.
struct RegisteredFont {
    std::string familyName;
    std::string postScriptName;
};

// Makes the font in a TrueType or OpenType file available to `Font::named` for the rest of the
// process, under its family and PostScript names. Fails (with an error, nothing registered) for a
// file that does not hold a font.
std::optional<RegisteredFont> registerFontFile(const std::string& path, base::ErrorPtr* error = nullptr);
// The same for font data in memory (a theme's embedded font).
std::optional<RegisteredFont> registerFontData(std::span<const std::uint8_t> data, base::ErrorPtr* error = nullptr);

// Error domain of font registration failures.
inline constexpr const char* FontErrorDomain = "gfx.font";

// Bumped whenever the set of fonts changes, so text engines reload.
std::uint64_t fontGeneration();

// Starts loading the system's font configuration in the background, for a program about to launch,
// so that its launch need not wait the milliseconds that takes; fonts it asks for meanwhile pick
// their faces once it has loaded.
void loadFontsAhead();

}  // namespace gfx
