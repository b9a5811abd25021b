/*
 * Opens a storyboard scene by identifier in a fixed sequence: check the opener's storyboard and
 * navigation, instantiate the scene, check that it takes inputs, hand them over, push. A missing
 * piece ends the sequence with null before the navigation stack is touched.
 */
#include "Shared/Views/Lists/SceneInputs.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/Storyboard.h"
#include "Shared/Application/VKOLog.h"

namespace vko {

ui::ViewControllerPtr instantiateScene(const ui::StoryboardPtr& board, const std::string& identifier,
                                       const std::string& opener) {
    if (!board) return nullptr;
    // An exception for an unavailable scene is turned into null here, so it does not unwind
    // through the opener's tap handling.
    try {
        return board->instantiateViewControllerWithIdentifier(identifier);
    } catch (const base::Exception& exception) {
        VKOLog("%@: the scene \"%@\" is not available: %@", opener, identifier, exception.reason());
        return nullptr;
    }
}

ui::ViewControllerPtr pushScene(ui::ViewController& opener, const std::string& identifier, const SceneInputs& inputs) {
    auto board = opener.storyboard();
    auto navigation = opener.navigationController();
    if (!board || !navigation) {
        VKOLog("%@: no storyboard or navigation to open \"%@\"", opener.className(), identifier);
        return nullptr;
    }
    auto target = instantiateScene(board, identifier, opener.className());
    if (!target) return nullptr;
    auto receiver = std::dynamic_pointer_cast<SceneInputsReceiver>(target);
    if (!receiver) {
        VKOLog("%@: the scene \"%@\" takes no inputs", opener.className(), identifier);
        return nullptr;
    }
    // The inputs go in before the push, because pushing can load the view, whose set-up may read
    // them.
    receiver->receiveSceneInputs(inputs);
    navigation->pushViewController(target, true);
    return target;
}

}  // namespace vko
