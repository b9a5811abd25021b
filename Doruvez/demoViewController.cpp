/*
 * Answers the info button with a throw that is not caught here.
 */
#include "Doruvez/demoViewController.h"

#include "Platform/Foundation/Exception.h"

namespace doruvez {

void demoViewController::touchedInfo(ui::Control&) { throw base::Exception("Different format", "Unknown format"); }

}  // namespace doruvez
