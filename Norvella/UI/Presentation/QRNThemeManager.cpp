#include "Norvella/UI/Presentation/QRNThemeManager.h"

#include <mutex>
#include <utility>

namespace qrn {

namespace {
std::mutex themeMutex;
std::shared_ptr<QRNBaseTheme>& themeSlot() {
    static std::shared_ptr<QRNBaseTheme> theme;
    return theme;
}
}  // namespace

void QRNThemeManager::setCurrentTheme(std::shared_ptr<QRNBaseTheme> theme) {
    std::shared_ptr<QRNBaseTheme> old;
    {
        std::lock_guard lock(themeMutex);
        old = std::exchange(themeSlot(), std::move(theme));
    }
}

std::shared_ptr<QRNBaseTheme> QRNThemeManager::currentTheme() {
    std::lock_guard lock(themeMutex);
    return themeSlot();
}

}  // namespace qrn
