/*
 * Keeps a process-wide table of definers by storyboard name, and builds storyboards and their
 * controllers from it on request. storyboardWithName runs the definer on an empty storyboard,
 * which fills its scenes and segues; instantiating a scene then runs its builder and ties the new
 * controller to the storyboard. Registration therefore has to come before any lookup.
 */
#include "Platform/UIKit/Storyboard.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/ViewController.h"

namespace ui {

namespace {
std::map<std::string, std::function<void(Storyboard&)>>& registry() {
    // Built on first use, so a registration made during static initialisation finds the map ready.
    static std::map<std::string, std::function<void(Storyboard&)>> storyboards;
    return storyboards;
}
}  // namespace

Storyboard::Storyboard(std::string name) : name_(std::move(name)) {}

void Storyboard::registerStoryboard(const std::string& name, std::function<void(Storyboard&)> definer) {
    base::assertMainThread();
    if (definer)
        registry()[name] = std::move(definer);
    else
        registry().erase(name);
}

StoryboardPtr Storyboard::storyboardWithName(const std::string& name) {
    base::assertMainThread();
    auto it = registry().find(name);
    if (it == registry().end()) {
        throw base::Exception("NSInvalidArgumentException",
                              base::format("Could not find a storyboard named '%@'", name));
    }
    auto storyboard = std::make_shared<Storyboard>(name);
    // The definer runs on each request, so two requests for one name give separate storyboards
    // that share no scenes or segues.
    it->second(*storyboard);
    return storyboard;
}

void Storyboard::registerScene(const std::string& identifier, SceneBuilder builder) {
    base::assertMainThread();
    scenes_[identifier] = std::move(builder);
}

void Storyboard::registerSegue(const std::string& sourceScene, const std::string& identifier, Segue segue) {
    base::assertMainThread();
    segues_[{sourceScene, identifier}] = std::move(segue);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    base::assertMainThread();
    auto it = scenes_.find(identifier);
    // An unknown identifier, an empty builder and a builder that returns null all end in the same
    // exception.
    std::shared_ptr<ViewController> controller = it != scenes_.end() && it->second ? it->second(*this) : nullptr;
    if (!controller) {
        throw base::Exception(
            "NSInvalidArgumentException",
            base::format("Storyboard (%@) doesn't contain a view controller with identifier '%@'", name_, identifier));
    }
    // Set after the builder has returned and before awakeFromNib, so the controller can use its
    // storyboard and scene there but not in its constructor. The storyboard must itself be held by
    // a shared pointer.
    controller->storyboard_ = std::static_pointer_cast<Storyboard>(shared_from_this());
    controller->sceneIdentifier_ = identifier;
    controller->awakeFromNib();
    return controller;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    base::assertMainThread();
    // Having no initial scene gives null, but an initial identifier without a scene raises an
    // exception in the call below.
    if (!initial_) return nullptr;
    return instantiateViewControllerWithIdentifier(*initial_);
}

std::optional<Storyboard::Segue> Storyboard::segueFrom(const std::string& sourceScene,
                                                       const std::string& identifier) const {
    base::assertMainThread();
    // The key is the pair, so two scenes can use the same segue identifier for different
    // destinations. A missing segue gives none and raises nothing here.
    auto it = segues_.find({sourceScene, identifier});
    if (it == segues_.end()) return std::nullopt;
    return it->second;
}

}  // namespace ui
