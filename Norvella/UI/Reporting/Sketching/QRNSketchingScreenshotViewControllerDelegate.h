#pragma once
// What the screenshot editor tells the report screen that opened it: saved or cancelled.

namespace qrn {

class QRNSketchingScreenshotViewController;

class QRNSketchingScreenshotViewControllerDelegate {
public:
    virtual ~QRNSketchingScreenshotViewControllerDelegate() = default;
    virtual void sketchingScreenShotViewControllerDidSave(QRNSketchingScreenshotViewController& controller) = 0;
    virtual void sketchingScreenshotViewControllerDidCancel(QRNSketchingScreenshotViewController& controller) = 0;
};

}  // namespace qrn
