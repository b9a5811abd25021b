#pragma once
// Fonts that the current theme carries as encoded font files (its customFontForName table): on the
// first use of a name the font loader registers the theme's file, then the system factory answers
// the font. A name is recorded once a font of that name was had, so it is registered only once.
// Main thread only.

#include "Norvella/UI/Presentation/QRNFontLoader.h"
#include "Norvella/UI/Presentation/QRNSystemFontFactory.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Font.h"

#include <memory>
#include <string>
#include <vector>

namespace qrn {

// The names of the fonts already had, in the order they came.
class QRNFontNameList : public base::Object {
public:
    bool containsObject(const std::string& name) const;
    void addObject(const std::string& name) { names_.push_back(name); }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
};

class QRNCustomFontFactory : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("customFontLoader", &QRNCustomFontFactory::customFontLoader),
                di::property("loadedFonts", &QRNCustomFontFactory::loadedFonts),
                di::property("systemFontFactory", &QRNCustomFontFactory::systemFontFactory)};
    }

    // None while no font answers the name, whether the theme carries it or not.
    virtual gfx::FontPtr customFontWithName(const std::string& name, double size);

    std::shared_ptr<QRNFontLoader> customFontLoader = std::make_shared<QRNFontLoader>();
    std::shared_ptr<QRNFontNameList> loadedFonts = std::make_shared<QRNFontNameList>();
    std::shared_ptr<QRNSystemFontFactory> systemFontFactory = std::make_shared<QRNSystemFontFactory>();
};

}  // namespace qrn
