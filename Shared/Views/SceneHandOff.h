#pragma once
// What a screen made from the storyboard "Main" is handed before it is pushed. A screen adopts
// the one that names what it needs; the opener sets it through that and pushes. A scene that is
// not registered, or whose controller adopts none of what the opener hands on, is not pushed.

#include "Platform/Components/XML/Element.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/ViewController.h"
#include "Shared/Controllers/REST/VKO.h"

#include <memory>
#include <optional>
#include <string>

namespace vko {

// A screen of one appliance (the lists, the console information, the plots).
class ApplianceScene {
public:
    virtual ~ApplianceScene() = default;
    VKOPtr vko;
};

// The partition list narrowed to one managed system's partitions by the system's name.
class PartitionListScene : public ApplianceScene {
public:
    std::optional<std::string> partitionName;
};

// The performance plots of one managed system, by its Atom identifier.
class SystemMetricsScene : public ApplianceScene {
public:
    std::optional<std::string> systemID;
};

// A detail screen of one inventory element.
class InventoryDetailScene {
public:
    virtual ~InventoryDetailScene() = default;
    xml::Element rootXML;
};

// A new controller of the storyboard's scene, or none (one log line) when the storyboard has no
// such scene.
ui::ViewControllerPtr instantiateScene(const ui::StoryboardPtr& board, const std::string& identifier);

}  // namespace vko
