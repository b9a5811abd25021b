#include "Norvella/UI/Presentation/QRNFontLoader.h"

#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Graphics/Font.h"

#include <cstdint>
#include <span>

namespace qrn {

void QRNFontLoader::importEncodedFont(const std::optional<std::string>& text) {
    if (!text) return;
    // Text that does not decode reaches the registration as no data, which refuses it.
    auto data = QRNBASE64Coder::decode(text->data(), text->size());
    importFont(data ? std::string_view(*data) : std::string_view());
}

void QRNFontLoader::importFont(std::string_view data) {
    base::ErrorPtr error;
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    if (!gfx::registerFontData(bytes, &error)) QRNDebugLog("Failed to load font: %@", error);
}

}  // namespace qrn
