#pragma once
// How both screens turn: every way on a pad, every way but upside down on a phone.

#include "Platform/UIKit/Types.h"

namespace mirelo {

bool isPad();
bool allowsInterfaceOrientation(ui::InterfaceOrientation orientation);
// The same answer as a mask, for the platform's newer question.
unsigned allowedInterfaceOrientations();

}  // namespace mirelo
