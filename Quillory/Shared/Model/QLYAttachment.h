#pragma once
// The files an issue carries (keyed-archivable): the folder that holds them and their names; a
// screenshot attachment names the base picture, its sketch overlay, the thumbnail and the merged
// picture (the one that is uploaded).

#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace qly {

class QLYAttachment : public base::Object, public base::Archivable {
public:
    QLYAttachment() = default;
    // initWithBaseDirectory:
    explicit QLYAttachment(std::optional<std::string> baseDirectory) : baseDirectory_(std::move(baseDirectory)) {}

    const std::optional<std::string>& baseDirectory() const { return baseDirectory_; }
    void updateBaseDirectoryTo(std::optional<std::string> directory) { baseDirectory_ = std::move(directory); }
    // The names of its files, relative to the folder.
    virtual std::vector<std::string> files() const { return {}; }

    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

private:
    std::optional<std::string> baseDirectory_;
};

class QLYScreenshotAttachment : public QLYAttachment {
public:
    QLYScreenshotAttachment() = default;
    // initWithBaseDirectory:baseName:overlayName:overlayFrame:thumbnailName:mergedName:screenshotId:screenshotSize:
    QLYScreenshotAttachment(std::optional<std::string> baseDirectory, std::optional<std::string> baseName,
                            std::optional<std::string> overlayName, gfx::Rect overlayFrame,
                            std::optional<std::string> thumbnailName, std::optional<std::string> mergedName,
                            std::optional<std::string> screenshotId, gfx::Size screenshotSize);

    const std::optional<std::string>& base() const { return base_; }
    const std::optional<std::string>& overlay() const { return overlay_; }
    const gfx::Rect& overlayFrame() const { return overlayFrame_; }
    const std::optional<std::string>& thumbnail() const { return thumbnail_; }
    const std::optional<std::string>& merged() const { return merged_; }
    const std::optional<std::string>& screenshotId() const { return screenshotId_; }
    const gfx::Size& screenshotSize() const { return screenshotSize_; }

    // The names present, in the order base, thumbnail, merged, overlay.
    std::vector<std::string> files() const override;

    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

private:
    std::optional<std::string> base_;
    std::optional<std::string> overlay_;
    gfx::Rect overlayFrame_;
    std::optional<std::string> thumbnail_;
    std::optional<std::string> merged_;
    std::optional<std::string> screenshotId_;
    gfx::Size screenshotSize_;
};

// Makes the attachment classes known to the keyed archiver (once).
void QLYRegisterAttachmentArchiveClasses();

}  // namespace qly
