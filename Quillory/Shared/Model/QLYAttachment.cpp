/*
 * Stores attachments in a keyed archive and reads them back. Each class writes its own fields, and
 * the screenshot class calls its base first in both directions, so the folder and the picture
 * names share one coder. Keys are plain strings repeated in the encode and decode methods, and
 * both sides must change together.
 */
#include "Quillory/Shared/Model/QLYAttachment.h"

#include <mutex>

namespace qly {

namespace {

// An absent name writes no key at all, which keeps it distinct from an empty name, which is
// written.
void encodeAttachmentName(base::Coder& coder, const std::optional<std::string>& name, const char* key) {
    if (name) coder.encodeString(*name, key);
}

// Reads one number from a decoded dictionary, giving 0 when the value is absent, is not an object
// or has no number under the key. Damaged geometry therefore becomes zeros and does not fail the
// decoding.
double attachmentNumber(const std::optional<base::Value>& value, const char* key) {
    if (!value || !value->is_object()) return 0;
    return base::numberFor(*value, key).value_or(0);
}

}  // namespace

void QLYAttachment::encodeWithCoder(base::Coder& coder) const {
    encodeAttachmentName(coder, baseDirectory_, "baseDirectory");
}

bool QLYAttachment::initWithCoder(base::Coder& coder) {
    baseDirectory_ = coder.decodeStringForKey("baseDirectory");
    return true;
}

QLYScreenshotAttachment::QLYScreenshotAttachment(std::optional<std::string> baseDirectory,
                                                 std::optional<std::string> baseName,
                                                 std::optional<std::string> overlayName, gfx::Rect overlayFrame,
                                                 std::optional<std::string> thumbnailName,
                                                 std::optional<std::string> mergedName,
                                                 std::optional<std::string> screenshotId, gfx::Size screenshotSize)
    : QLYAttachment(std::move(baseDirectory)),
      base_(std::move(baseName)),
      overlay_(std::move(overlayName)),
      overlayFrame_(overlayFrame),
      thumbnail_(std::move(thumbnailName)),
      merged_(std::move(mergedName)),
      screenshotId_(std::move(screenshotId)),
      screenshotSize_(screenshotSize) {}

// The screenshot id is not a file name and stays out of the list.
std::vector<std::string> QLYScreenshotAttachment::files() const {
    std::vector<std::string> names;
    // The loop walks pointers to the members, so no optional is copied; *name tests for presence
    // and **name is the text.
    for (const auto* name : {&base_, &thumbnail_, &merged_, &overlay_})
        if (*name) names.push_back(**name);
    return names;
}

void QLYScreenshotAttachment::encodeWithCoder(base::Coder& coder) const {
    QLYAttachment::encodeWithCoder(coder);
    encodeAttachmentName(coder, base_, "base");
    encodeAttachmentName(coder, overlay_, "overlay");
    // The rectangle is flattened to four numbers under one key; initWithCoder() rebuilds origin
    // and size from the same four names.
    coder.encodeValue({{"x", overlayFrame_.origin.x},
                       {"y", overlayFrame_.origin.y},
                       {"width", overlayFrame_.size.width},
                       {"height", overlayFrame_.size.height}},
                      "overlayFrame");
    encodeAttachmentName(coder, thumbnail_, "thumbnail");
    encodeAttachmentName(coder, merged_, "merged");
    encodeAttachmentName(coder, screenshotId_, "screenshotId");
    coder.encodeValue({{"width", screenshotSize_.width}, {"height", screenshotSize_.height}}, "screenshotSize");
}

bool QLYScreenshotAttachment::initWithCoder(base::Coder& coder) {
    // If the base part fails, decoding stops before any screenshot field is changed.
    if (!QLYAttachment::initWithCoder(coder)) return false;
    base_ = coder.decodeStringForKey("base");
    overlay_ = coder.decodeStringForKey("overlay");
    const auto frame = coder.decodeValueForKey("overlayFrame");
    // The nested braces are origin first, then size. With no stored frame all four numbers are 0.
    overlayFrame_ = {{attachmentNumber(frame, "x"), attachmentNumber(frame, "y")},
                     {attachmentNumber(frame, "width"), attachmentNumber(frame, "height")}};
    thumbnail_ = coder.decodeStringForKey("thumbnail");
    merged_ = coder.decodeStringForKey("merged");
    screenshotId_ = coder.decodeStringForKey("screenshotId");
    const auto size = coder.decodeValueForKey("screenshotSize");
    screenshotSize_ = {attachmentNumber(size, "width"), attachmentNumber(size, "height")};
    return true;
}

void QLYRegisterAttachmentArchiveClasses() {
    static std::once_flag once;
    // call_once also makes a concurrent caller wait until both classes are registered, so the
    // registry is ready whenever this function returns.
    std::call_once(once, [] {
        auto& registry = base::ArchiverRegistry::shared();
        registry.registerClass<QLYAttachment>("QLYAttachment");
        registry.registerClass<QLYScreenshotAttachment>("QLYScreenshotAttachment");
    });
}

}  // namespace qly
