#pragma once
// The process-wide current theme: none until a start's configuration installs the edition's.

#include "Norvella/UI/Presentation/QRNThemeProtocol.h"

#include <memory>

namespace qrn {

class QRNThemeManager {
public:
    // Held strongly, replacing the earlier one; none clears it.
    static void setCurrentTheme(std::shared_ptr<QRNThemeProtocol> theme);
    static std::shared_ptr<QRNThemeProtocol> currentTheme();
};

}  // namespace qrn
