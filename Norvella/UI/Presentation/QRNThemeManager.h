#pragma once
// The process-wide current theme: none until a start's configuration installs the edition's.

#include "Norvella/UI/Presentation/QRNBaseTheme.h"

#include <memory>

namespace qrn {

class QRNThemeManager {
public:
    // Held strongly, replacing the earlier one; none clears it.
    static void setCurrentTheme(std::shared_ptr<QRNBaseTheme> theme);
    static std::shared_ptr<QRNBaseTheme> currentTheme();
};

}  // namespace qrn
