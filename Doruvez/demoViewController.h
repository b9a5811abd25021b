#pragma once
// The demo host's one screen: a title, a line on what the host is, and an info button that
// raises an exception (for the installed exception handler to see).

#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/ViewController.h"

namespace doruvez {

class demoViewController : public ui::ViewController {
public:
    // Raises "Different format" with the reason "Unknown format".
    void touchedInfo(ui::Control& sender);
};

}  // namespace doruvez
