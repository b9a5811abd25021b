#pragma once
// What the credentials login screen uses of the tutorial and of the welcome-message handler.

#include "Norvella/UI/Reporting/Tutorial/QRNTutorialViewController.h"
#include "Norvella/UI/Reporting/WelcomeMessage/QRNWelcomeMessageHandler.h"
