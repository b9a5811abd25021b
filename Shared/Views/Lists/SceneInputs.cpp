#include "Shared/Views/Lists/SceneInputs.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/Storyboard.h"
#include "Shared/Application/VKOLog.h"

namespace vko {

ui::ViewControllerPtr pushScene(ui::ViewController& opener, const std::string& identifier, const SceneInputs& inputs) {
    auto board = opener.storyboard();
    auto navigation = opener.navigationController();
    if (!board || !navigation) {
        VKOLog("%@: no storyboard or navigation to open \"%@\"", opener.className(), identifier);
        return nullptr;
    }
    ui::ViewControllerPtr target;
    try {
        target = board->instantiateViewControllerWithIdentifier(identifier);
    } catch (const base::Exception& exception) {
        VKOLog("%@: the scene \"%@\" is not available: %@", opener.className(), identifier, exception.reason());
        return nullptr;
    }
    auto receiver = std::dynamic_pointer_cast<SceneInputsReceiver>(target);
    if (!receiver) {
        VKOLog("%@: the scene \"%@\" takes no inputs", opener.className(), identifier);
        return nullptr;
    }
    receiver->receiveSceneInputs(inputs);
    navigation->pushViewController(target, true);
    return target;
}

}  // namespace vko
