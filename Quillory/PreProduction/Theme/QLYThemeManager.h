#pragma once
// The process-wide current theme of the older edition: none until the QA mode handler installs
// one; installing holds the new theme and lets the previous one go. No notification on change.

#include "Quillory/PreProduction/Theme/QLYThemeProtocol.h"

#include <memory>

namespace qly {

class QLYThemeManager {
public:
    static void setCurrentTheme(std::shared_ptr<QLYThemeProtocol> theme);
    static std::shared_ptr<QLYThemeProtocol> currentTheme();
};

}  // namespace qly
