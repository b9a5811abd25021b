#pragma once
// The manager of the SDK's overlay window. The window, its animations and the screens it shows
// come with the presentation work; until then no SDK window is ever on screen.

#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNWindowManager : public base::Object {
public:
    virtual bool isWindowDisplayed() const { return false; }
    virtual void showControllerWithJumpInAnimation(base::ObjectPtr /*controller*/) {}
    virtual void showControllerWithFlashAnimation(base::ObjectPtr /*controller*/) {}
    virtual void dismissWindow() {}
    // The orientations the host app allows for its key window (an interface-orientation mask).
    virtual unsigned supportedInterfaceOrientationMaskForKeyWindow() const;
};

}  // namespace qrn
