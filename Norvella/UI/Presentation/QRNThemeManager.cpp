#include "Norvella/UI/Presentation/QRNThemeManager.h"

#include <mutex>
#include <utility>

namespace qrn {

namespace {
std::mutex themeMutex;
std::shared_ptr<QRNThemeProtocol>& themeSlot() {
    static std::shared_ptr<QRNThemeProtocol> theme;
    return theme;
}
}  // namespace

void QRNThemeManager::setCurrentTheme(std::shared_ptr<QRNThemeProtocol> theme) {
    std::shared_ptr<QRNThemeProtocol> old;
    {
        std::lock_guard lock(themeMutex);
        old = std::exchange(themeSlot(), std::move(theme));
    }
}

std::shared_ptr<QRNThemeProtocol> QRNThemeManager::currentTheme() {
    std::lock_guard lock(themeMutex);
    return themeSlot();
}

}  // namespace qrn
