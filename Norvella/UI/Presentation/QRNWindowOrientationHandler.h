#pragma once
// Where the toast window and its toast lie in each interface orientation (1 portrait, 2 upside
// down, 3 landscape right, 4 landscape left). From 8.0 on screen bounds and window frames follow
// the interface, so window and toast keep one frame at the interface's top; before, everything is
// in portrait screen coordinates and the toast itself turns. The hidden toast lies just beyond the window's edge.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/Types.h"

#include <memory>

namespace qrn {

class QRNWindowOrientationHandlerProtocol {
public:
    virtual ~QRNWindowOrientationHandlerProtocol() = default;
    virtual gfx::Rect windowFrameForOrientation(ui::InterfaceOrientation orientation) const = 0;
    virtual gfx::AffineTransform windowTransformForOrientation(ui::InterfaceOrientation orientation) const = 0;
    virtual gfx::AffineTransform toastTransformForOrientation(ui::InterfaceOrientation orientation) const = 0;
    virtual gfx::Rect frameOfHiddenToastForOrientation(ui::InterfaceOrientation orientation) const = 0;
    virtual gfx::Rect frameOfPresentedToastForOrientation(ui::InterfaceOrientation orientation) const = 0;
};

class QRNToastOrientationHandlerBase : public base::Object, public QRNWindowOrientationHandlerProtocol {
public:
    QRNToastOrientationHandlerBase(double windowHeight, gfx::Size toastSize)
        : windowHeight_(windowHeight), toastSize_(toastSize) {}
    double windowHeight() const { return windowHeight_; }
    gfx::Size toastSize() const { return toastSize_; }

    virtual gfx::Rect frameForToastWithTranslation(double translation, ui::InterfaceOrientation orientation) const = 0;
    gfx::Rect frameOfHiddenToastForOrientation(ui::InterfaceOrientation orientation) const override {
        return frameForToastWithTranslation(windowHeight_, orientation);
    }
    gfx::Rect frameOfPresentedToastForOrientation(ui::InterfaceOrientation orientation) const override {
        return frameForToastWithTranslation(0, orientation);
    }

private:
    double windowHeight_;
    gfx::Size toastSize_;
};

// From 8.0 on.
class QRNWindowToastOrientationHandler : public QRNToastOrientationHandlerBase {
public:
    using QRNToastOrientationHandlerBase::QRNToastOrientationHandlerBase;
    gfx::Rect windowFrameForOrientation(ui::InterfaceOrientation orientation) const override;
    gfx::AffineTransform windowTransformForOrientation(ui::InterfaceOrientation orientation) const override;
    gfx::AffineTransform toastTransformForOrientation(ui::InterfaceOrientation orientation) const override;
    gfx::Rect frameForToastWithTranslation(double translation, ui::InterfaceOrientation orientation) const override;
};

// Before 8.0.
class QRNOldWindowOrientationHandler : public QRNToastOrientationHandlerBase {
public:
    using QRNToastOrientationHandlerBase::QRNToastOrientationHandlerBase;
    gfx::Rect windowFrameForOrientation(ui::InterfaceOrientation orientation) const override;
    gfx::AffineTransform windowTransformForOrientation(ui::InterfaceOrientation orientation) const override;
    gfx::AffineTransform toastTransformForOrientation(ui::InterfaceOrientation orientation) const override;
    gfx::Rect frameForToastWithTranslation(double translation, ui::InterfaceOrientation orientation) const override;
};

}  // namespace qrn
