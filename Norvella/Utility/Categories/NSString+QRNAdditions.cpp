/*
 * Parses hexadecimal text, rounds sizes, and measures and draws text. Measuring and drawing choose
 * their path on each call by the system version: from 70000 they build an attributed string with
 * fontAttributes, and measured sizes go through ceilSize; below that they use the plain text calls
 * and return sizes as they come. The attribute keys switch at a separate limit,
 * attributedTextVersion, so the two limits must not be merged.
 */
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"

#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace qrn {

namespace {

// Gives 0 to 15, or -1 for any other character, which the callers use as the end of the digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Scans like the platform's hexadecimal scanner: leading blanks, an optional "0x"/"0X", digits up
// to the first other character; saturates at the 32-bit limit.
std::optional<std::uint32_t> scanHexInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // The prefix is skipped only when a hex digit follows it. Otherwise the "0" is itself read as
    // the number, so "0xg" scans as 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
        hexDigit(text[i + 2]) >= 0) {
        i += 2;
    }
    if (i >= text.size() || hexDigit(text[i]) < 0) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<std::uint64_t>(hexDigit(text[i]));
        // Once past the limit, the value is held one above it. Further digits then can't overflow
        // 64 bits, and the last line still sees that it was too large.
        if (value > UINT32_MAX) value = static_cast<std::uint64_t>(UINT32_MAX) + 1;
    }
    return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> qrn_hexNumberValue(const std::string& text) {
    std::string cleaned = base::asciiLowercase(text);
    for (size_t at = cleaned.find("0x"); at != std::string::npos; at = cleaned.find("0x", at)) cleaned.erase(at, 2);
    if (cleaned.empty()) return std::nullopt;
    // Stricter than the scan: a blank or a sign makes the result none, although scanHexInt would
    // skip leading blanks.
    for (char c : cleaned) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    // The receiver itself is scanned, not the cleaned text.
    return scanHexInt(text);
}

bool qrn_containsString(const std::string& text, const std::string& other) {
    // std::string::find reports an empty text as found at 0, so that case is ruled out first.
    return !other.empty() && text.find(other) != std::string::npos;
}

// The step through float drops tiny excesses: 20.000000001 becomes 20 and stays 20, where rounding
// up the double would give 21.
QRNSize ceilSize(const QRNSize& size) {
    return QRNSize{std::ceil(static_cast<float>(size.width)), std::ceil(static_cast<float>(size.height))};
}

namespace {

gfx::Size ceilSize(const gfx::Size& size) {
    QRNSize rounded = qrn::ceilSize(QRNSize{size.width, size.height});
    return {rounded.width, rounded.height};
}

constexpr unsigned AttributedMeasuringVersion = 70000;

gfx::Attributes fontAttributes(const gfx::FontPtr& font) {
    gfx::Attributes attributes;
    // A null font is left out of the attributes, so no empty pointer is stored under the key.
    if (font) attributes[QRNTextAttributeFont()] = font;
    return attributes;
}

}  // namespace

gfx::Size qrn_sizeWithFont(const std::string& text, const gfx::FontPtr& font) {
    if (QRNUtilities::systemVersion() >= AttributedMeasuringVersion) {
        return ceilSize(gfx::AttributedString(text, fontAttributes(font)).size());
    }
    return gfx::sizeOfText(text, font);
}

void qrn_drawInRect(const std::string& text, const gfx::Rect& rect, const gfx::FontPtr& font,
                    const std::optional<gfx::Color>& color) {
    if (QRNUtilities::systemVersion() >= AttributedMeasuringVersion) {
        gfx::Attributes attributes = fontAttributes(font);
        if (color) attributes[QRNTextAttributeTextColor()] = *color;
        gfx::AttributedString(text, attributes).drawInRect(rect);
        return;
    }
    auto context = gfx::currentContext();
    if (!context) return;
    gfx::TextStyle style;
    style.font = font;
    // On this path the colour comes from the context, so the caller must set the fill colour
    // before the call.
    style.color = context->fillColor();
    context->drawText(text, rect, style);
}

gfx::Size qrn_SizeWithFont(const std::string& text, const gfx::FontPtr& font, gfx::Size constrainedToSize,
                           gfx::LineBreakMode lineBreakMode) {
    if (QRNUtilities::systemVersion() >= AttributedMeasuringVersion) {
        gfx::AttributedString attributed(text, fontAttributes(font));
        return ceilSize(
            attributed.boundingRectWithSize(constrainedToSize, gfx::StringDrawingUsesLineFragmentOrigin, nullptr).size);
    }
    gfx::TextStyle style;
    style.font = font;
    style.lineBreakMode = lineBreakMode;
    gfx::Size constraint = constrainedToSize;
    // Only this older path turns a height of 0 into no limit; the newer one hands the size over
    // unchanged.
    if (constraint.height == 0) constraint.height = std::numeric_limits<double>::max();
    return gfx::boundingSizeOfText(text, style, constraint);
}

std::string QRNTextAttributeFont() {
    return QRNUtilities::systemVersion() >= QRNUtilities::attributedTextVersion ? gfx::FontAttributeName
                                                                                : gfx::TextAttributeFont;
}

std::string QRNTextAttributeTextColor() {
    return QRNUtilities::systemVersion() >= QRNUtilities::attributedTextVersion ? gfx::ForegroundColorAttributeName
                                                                                : gfx::TextAttributeTextColor;
}

}  // namespace qrn
