#pragma once
// Zooms a full-size view out of a thumbnail and back into it (the report screen opening a
// screenshot for sketching, the feedback screen showing it full screen). The moving view is added
// to the container for the zoom and taken out again at its end; the delegate is told then, even
// when the zoom was cut short, and puts the real screen in place. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/View.h"

#include <memory>

namespace qrn {

class QRNScreenshotAnimation;

class QRNScreenshotAnimationDelegate {
public:
    virtual ~QRNScreenshotAnimationDelegate() = default;
    virtual void screenShotAnimationDidShow(QRNScreenshotAnimation& animation) = 0;
    virtual void screenShotAnimationDidHide(QRNScreenshotAnimation& animation) = 0;
};

class QRNScreenshotAnimation : public base::Object {
public:
    // From the thumbnail (source) to the full-size view (destination).
    void showScreenshotAnimationWithSourceView(const ui::ViewPtr& source, const ui::ViewPtr& destination,
                                               const ui::ViewPtr& container);
    // From the full-size view (source) down onto the thumbnail (destination).
    void hideScreenshotAnimationWithSourceView(const ui::ViewPtr& source, const ui::ViewPtr& destination,
                                               const ui::ViewPtr& container);

    std::shared_ptr<QRNScreenshotAnimationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<QRNScreenshotAnimationDelegate>& delegate) { delegate_ = delegate; }

private:
    std::weak_ptr<QRNScreenshotAnimationDelegate> delegate_;
};

}  // namespace qrn
