#pragma once
// The four image files of one screenshot: base image, sketch overlay, thumbnail and merged image
// (the one that is uploaded), with the sketch's bounding rectangle and the base image's size.

#include "Norvella/Model/QRNAttachment.h"
#include "Norvella/Utility/QRNGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNFileManagerService;

class QRNScreenshotAttachment : public QRNAttachment {
public:
    QRNScreenshotAttachment() = default;
    // initWithBaseDirectory:baseName:overlayName:overlayFrame:thumbnailName:mergedName:screenshotId:screenshotSize:
    QRNScreenshotAttachment(std::optional<std::string> baseDirectory, std::optional<std::string> baseName,
                            std::optional<std::string> overlayName, QRNRect overlayFrame,
                            std::optional<std::string> thumbnailName, std::optional<std::string> mergedName,
                            std::optional<std::string> screenshotId, QRNSize screenshotSize);

    const std::optional<std::string>& base() const { return base_; }
    const std::optional<std::string>& overlay() const { return overlay_; }
    const QRNRect& overlayFrame() const { return overlayFrame_; }
    const std::optional<std::string>& thumbnail() const { return thumbnail_; }
    const std::optional<std::string>& merged() const { return merged_; }
    const std::optional<std::string>& screenshotId() const { return screenshotId_; }
    const QRNSize& screenshotSize() const { return screenshotSize_; }

    // The names present among base, thumbnail, merged and overlay, in that order.
    std::vector<std::string> files() const override;

    // Deletes base, merged, overlay and thumbnail from the service's folder (the session folder).
    void removeScreenshotDataForFileManagerService(QRNFileManagerService& fileManagerService) const;

    void encodeWithCoder(base::Coder& coder) const override;
    bool initWithCoder(base::Coder& coder) override;

private:
    static void removeScreenshotFile(const std::optional<std::string>& name, QRNFileManagerService& fileManagerService);

    std::optional<std::string> base_;
    std::optional<std::string> overlay_;
    QRNRect overlayFrame_;
    std::optional<std::string> thumbnail_;
    std::optional<std::string> merged_;
    std::optional<std::string> screenshotId_;
    QRNSize screenshotSize_;
};

}  // namespace qrn
