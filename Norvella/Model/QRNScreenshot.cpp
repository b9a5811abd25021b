#include "Norvella/Model/QRNScreenshot.h"

#include "Norvella/Model/QRNRecordStamp.h"

namespace qrn {

QRNScreenshot::QRNScreenshot(ImageData baseImage, std::optional<ImageData> overlayImage, QRNRect overlayFrame,
                             std::optional<std::string> screenshotId)
    : baseImage_(std::move(baseImage)), overlayImage_(std::move(overlayImage)), overlayFrame_(overlayFrame) {
    screenshotId_ = screenshotId ? std::move(*screenshotId) : QRNRecordIdentifier(base::Object::description());
}

std::shared_ptr<QRNScreenshot> QRNScreenshot::screenshotWithImage(ImageData baseImage, std::optional<ImageData> sketch,
                                                                  QRNRect sketchBoundingRect,
                                                                  std::optional<std::string> screenshotId) {
    return std::make_shared<QRNScreenshot>(std::move(baseImage), std::move(sketch), sketchBoundingRect,
                                           std::move(screenshotId));
}

}  // namespace qrn
