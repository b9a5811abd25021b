/*
 * Turns a storyboard identifier into a controller, giving null silently for a null storyboard and
 * with a log line for a thrown base::Exception; callers must test for null.
 */
#include "Shared/Views/SceneHandOff.h"

#include "Platform/Foundation/Exception.h"
#include "Shared/Application/VKOLog.h"

namespace vko {

ui::ViewControllerPtr instantiateScene(const ui::StoryboardPtr& board, const std::string& identifier) {
    if (!board) return nullptr;
    try {
        return board->instantiateViewControllerWithIdentifier(identifier);
    } catch (const base::Exception& exception) {
        VKOLog("No screen for %@: %@", identifier, exception.reason());
        return nullptr;
    }
}

}  // namespace vko
