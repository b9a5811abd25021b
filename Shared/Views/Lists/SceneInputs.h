#pragma once
// What a data screen hands the screen it opens from the storyboard "Main": the appliance, an
// element of its feed, a system's name and Atom id. A scene that takes them adopts
// SceneInputsReceiver; the opener pushes by identifier and never needs the class of the target.

#include "Platform/Components/XML/Element.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/ViewController.h"
#include "Shared/Controllers/REST/VKO.h"

#include <optional>
#include <string>

namespace vko {

struct SceneInputs {
    VKOPtr vko = nullptr;
    xml::Element rootXML = {};
    std::optional<std::string> partitionName = std::nullopt;
    std::optional<std::string> sysName = std::nullopt;
    std::optional<std::string> systemID = std::nullopt;
};

class SceneInputsReceiver {
public:
    virtual ~SceneInputsReceiver() = default;
    // Before the view loads.
    virtual void receiveSceneInputs(const SceneInputs& inputs) = 0;
};

// A new controller of the storyboard's scene, or none (one log line naming `opener`) when the
// storyboard has no such scene.
ui::ViewControllerPtr instantiateScene(const ui::StoryboardPtr& board, const std::string& identifier,
                                       const std::string& opener);

// Instantiates the scene from the opener's storyboard, hands it the inputs and pushes it
// (animated) on the opener's navigation controller. A scene that is not registered, or that takes
// no inputs, is refused with one log line and nothing pushed; answers the pushed controller.
ui::ViewControllerPtr pushScene(ui::ViewController& opener, const std::string& identifier, const SceneInputs& inputs);

}  // namespace vko
