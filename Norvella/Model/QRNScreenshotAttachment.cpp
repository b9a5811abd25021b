/*
 * Keeps the file names of one screenshot, lists them, deletes the files and carries the record
 * through an archive. A missing name is skipped when listing, deleting and encoding. The rectangle
 * and the size are archived as small objects of numbers, built by two helpers and read back key by
 * key in initWithCoder, so both sides must keep the same keys.
 */
#include "Norvella/Model/QRNScreenshotAttachment.h"

#include "Norvella/Services/Storage/QRNFileManagerService.h"

namespace qrn {

namespace {

base::Value rectValue(const QRNRect& rect) {
    return base::Value{
        {"x", rect.origin.x}, {"y", rect.origin.y}, {"width", rect.size.width}, {"height", rect.size.height}};
}

base::Value sizeValue(const QRNSize& size) { return base::Value{{"width", size.width}, {"height", size.height}}; }

// A number that cannot be read counts as 0: a frame holding only x 5 and y 7 comes back at (5, 7)
// with no width or height.
double number(const base::Value& value, const char* key) { return base::numberFor(value, key).value_or(0); }

void encodeName(base::Coder& coder, const std::optional<std::string>& name, const char* key) {
    if (name) coder.encodeString(*name, key);
}

}  // namespace

QRNScreenshotAttachment::QRNScreenshotAttachment(std::optional<std::string> baseDirectory,
                                                 std::optional<std::string> baseName,
                                                 std::optional<std::string> overlayName, QRNRect overlayFrame,
                                                 std::optional<std::string> thumbnailName,
                                                 std::optional<std::string> mergedName,
                                                 std::optional<std::string> screenshotId, QRNSize screenshotSize)
    : QRNAttachment(std::move(baseDirectory)),
      base_(std::move(baseName)),
      overlay_(std::move(overlayName)),
      overlayFrame_(overlayFrame),
      thumbnail_(std::move(thumbnailName)),
      merged_(std::move(mergedName)),
      screenshotId_(std::move(screenshotId)),
      screenshotSize_(screenshotSize) {}

std::vector<std::string> QRNScreenshotAttachment::files() const {
    std::vector<std::string> names;
    // Loops over the members' addresses, so a name is copied only when it is added. With just base
    // "a.png" and merged "m.png" set, the result is those two in that order.
    for (const auto* name : {&base_, &thumbnail_, &merged_, &overlay_})
        if (*name) names.push_back(**name);
    return names;
}

void QRNScreenshotAttachment::removeScreenshotDataForFileManagerService(
    QRNFileManagerService& fileManagerService) const {
    for (const auto* name : {&base_, &merged_, &overlay_, &thumbnail_}) removeScreenshotFile(*name, fileManagerService);
}

void QRNScreenshotAttachment::removeScreenshotFile(const std::optional<std::string>& name,
                                                   QRNFileManagerService& fileManagerService) {
    // An empty name would make the path the folder itself followed by a slash, so it must not
    // reach the delete call.
    if (!name || name->empty()) return;
    // The path is built from the service's folder, not from the base directory given to this
    // attachment.
    fileManagerService.deleteFileAtPath(fileManagerService.basePath() + "/" + *name);
}

void QRNScreenshotAttachment::encodeWithCoder(base::Coder& coder) const {
    QRNAttachment::encodeWithCoder(coder);
    encodeName(coder, base_, "base");
    encodeName(coder, overlay_, "overlay");
    coder.encodeValue(rectValue(overlayFrame_), "overlayFrame");
    encodeName(coder, thumbnail_, "thumbnail");
    encodeName(coder, merged_, "merged");
    encodeName(coder, screenshotId_, "screenshotId");
    coder.encodeValue(sizeValue(screenshotSize_), "screenshotSize");
}

bool QRNScreenshotAttachment::initWithCoder(base::Coder& coder) {
    // The base class reads its part first; if that fails, no member of this class has been
    // touched.
    if (!QRNAttachment::initWithCoder(coder)) return false;
    base_ = coder.decodeStringForKey("base");
    overlay_ = coder.decodeStringForKey("overlay");
    // A missing or differently shaped value leaves the frame as it was, whereas the names are
    // overwritten on each decode. The size below is treated like the frame.
    if (auto frame = coder.decodeValueForKey("overlayFrame"); frame && frame->is_object())
        overlayFrame_ = {{number(*frame, "x"), number(*frame, "y")},
                         {number(*frame, "width"), number(*frame, "height")}};
    thumbnail_ = coder.decodeStringForKey("thumbnail");
    merged_ = coder.decodeStringForKey("merged");
    screenshotId_ = coder.decodeStringForKey("screenshotId");
    if (auto size = coder.decodeValueForKey("screenshotSize"); size && size->is_object())
        screenshotSize_ = {number(*size, "width"), number(*size, "height")};
    return true;
}

}  // namespace qrn
