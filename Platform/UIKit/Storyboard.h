#pragma once
// Storyboards as an app registers them in code: scenes by identifier (each a builder of the
// controller and its views, the outlets and prototype cells set up by the builder), the initial
// scene, and segues from a scene by identifier. Controllers made from a storyboard know it, their
// scene and its segues. Asking for a storyboard, scene or segue that is not there raises an
// exception naming it. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/StoryboardSegue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Storyboard;
class ViewController;
using StoryboardPtr = std::shared_ptr<Storyboard>;

class Storyboard : public base::Object {
public:
    using SceneBuilder = std::function<std::shared_ptr<ViewController>(Storyboard& storyboard)>;
    struct Segue {
        std::string destination;
        SegueKind kind = SegueKind::Push;
        StoryboardSegue::Perform perform;
    };

    explicit Storyboard(std::string name);

    // The app's storyboards, by name: the definer fills a fresh storyboard each time one is asked
    // for. Registering a name again replaces it; none removes it.
    static void registerStoryboard(const std::string& name, std::function<void(Storyboard&)> definer);
    // Raises "NSInvalidArgumentException" for a name that is not registered.
    static StoryboardPtr storyboardWithName(const std::string& name);

    const std::string& name() const { return name_; }
    void registerScene(const std::string& identifier, SceneBuilder builder);
    void setInitialScene(const std::string& identifier) { initial_ = identifier; }
    // A segue from the source scene to the destination scene.
    void registerSegue(const std::string& sourceScene, const std::string& identifier, Segue segue);

    // A new controller of the scene (awakeFromNib called); raises "NSInvalidArgumentException"
    // naming the identifier when the storyboard has no such scene.
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    // None when no initial scene was set.
    std::shared_ptr<ViewController> instantiateInitialViewController();

    // The segue of that identifier from the scene, none when there is none.
    std::optional<Segue> segueFrom(const std::string& sourceScene, const std::string& identifier) const;

private:
    std::string name_;
    std::map<std::string, SceneBuilder> scenes_;
    std::map<std::pair<std::string, std::string>, Segue> segues_;
    std::optional<std::string> initial_;
};

}  // namespace ui
