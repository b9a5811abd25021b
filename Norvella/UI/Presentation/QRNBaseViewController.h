#pragma once
// The base class of every screen controller of the SDK's own screens: the custom conditions never
// report their appearance as the host's screens.

#include "Platform/UIKit/ViewController.h"

namespace qrn {

class QRNBaseViewController : public ui::ViewController {
public:
    // Whether the controller is one of the SDK's own screens (this class or a subclass).
    static bool isBaseViewController(const base::Object& controller);
};

}  // namespace qrn
