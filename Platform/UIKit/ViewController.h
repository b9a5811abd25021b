#pragma once
// The view controller a window needs: a root view loaded on first use, the appearance calls
// (will/did appear and disappear, with the process's appearance hooks run first), child
// controllers, a plain modal presentation, and the rotation questions and calls. Main thread only.

#include "Platform/UIKit/Responder.h"
#include "Platform/UIKit/Types.h"
#include "Platform/UIKit/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ViewController;
class NavigationController;
class NavigationItem;
class BarButtonItem;
class Storyboard;
class StoryboardSegue;
class TabBarController;
class TabBarItem;
class SplitViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

// How a presented controller covers its presenter.
enum class ModalPresentationStyle : int {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    OverFullScreen = 5
};

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;

    // The root view, loaded (loadView, then viewDidLoad) on first use.
    ViewPtr view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the root view (none unloads it).
    void setView(ViewPtr view);
    // Makes the root view; by default a plain view of the main screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // Appearance: called when the root view enters or leaves a visible window (or the window is
    // shown or hidden), each after the appearance hook of its kind.
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Around the root view's layoutSubviews.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    // True while the root view is in a visible window.
    bool isViewVisible() const { return appearance_ == Appearance::Appeared; }

    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    void setTitle(std::string title);

    // What a navigation bar shows for this controller (made on first use, titled with the title).
    std::shared_ptr<NavigationItem> navigationItem();
    // The nearest navigation controller among the ancestors, none outside one.
    std::shared_ptr<NavigationController> navigationController() const;
    // The tab this controller stands for in a tab bar (made on first use, titled with the title).
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }
    std::shared_ptr<TabBarController> tabBarController() const;
    std::shared_ptr<SplitViewController> splitViewController() const;
    // The size a popover showing this controller takes (none: the popover's default).
    virtual std::optional<gfx::Size> contentSizeForViewInPopover() const { return popoverSize_; }
    void setContentSizeForViewInPopover(std::optional<gfx::Size> size) { popoverSize_ = size; }
    // An item titled "Edit" (and "Done" while editing) that toggles setEditing, animated.
    std::shared_ptr<BarButtonItem> editButtonItem();
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    // Containment.
    ViewControllerPtr parentViewController() const { return parent_.lock(); }
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    // Adds the child (and calls its willMoveToParentViewController with this); the caller adds
    // its view and then calls didMoveToParentViewController.
    void addChildViewController(const ViewControllerPtr& child);
    // Removes from the parent (and calls didMoveToParentViewController with none).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }

    // Modal presentation: the presented controller's view covers the window of this controller's
    // view (sliding up from the bottom when animated, 0.3 s); completion after the transition.
    // One presentation at a time: a second request while one is shown is ignored (and logged).
    void presentViewController(const ViewControllerPtr& controller, bool animated, std::function<void()> completion);
    // Dismisses what this controller presented (or, asked of the presented one, itself).
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion);
    ViewControllerPtr presentedViewController() const { return presented_; }
    // Full screen slides up over the window; a form sheet on a pad is a centred 540 x 620 panel
    // over a dimmed window (full screen on a phone); over-full-screen lays the view over the window
    // at once, leaving what is below visible through its clear parts.
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    static constexpr gfx::Size FormSheetSize{540, 620};
    ViewControllerPtr presentingViewController() const { return presenting_.lock(); }

    // Storyboards: the storyboard and scene this controller was made from (none for one made in
    // code), called once it is made.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    const std::string& sceneIdentifier() const { return sceneIdentifier_; }
    virtual void awakeFromNib() {}
    // The scene's own views (subviews, outlets, prototype cells), laid into the root view when it
    // loads: after loadView, before viewDidLoad. A scene builder sets it.
    using SceneViewLoader = std::function<void(ViewController& controller)>;
    void setSceneViewLoader(SceneViewLoader loader) { sceneViewLoader_ = std::move(loader); }
    // Makes the segue's destination from the storyboard, lets prepareForSegue see it, then performs
    // it. Raises "NSInvalidArgumentException" naming the identifier when this controller's scene
    // has no such segue.
    void performSegueWithIdentifier(const std::string& identifier, const base::ObjectPtr& sender);
    virtual bool shouldPerformSegueWithIdentifier(const std::string& identifier, const base::ObjectPtr& sender) {
        (void)identifier;
        (void)sender;
        return true;
    }
    virtual void prepareForSegue(StoryboardSegue& segue, const base::ObjectPtr& sender) {
        (void)segue;
        (void)sender;
    }

    // Rotation.
    virtual bool shouldAutorotate() const { return true; }
    // All but upside down on a phone, all on a pad.
    virtual unsigned supportedInterfaceOrientations() const;
    // The older question: by default, whether supportedInterfaceOrientations holds it.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    InterfaceOrientation interfaceOrientation() const;
    // By default each passes the call on to the child controllers.
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    // Called inside the rotation's animation.
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from);

    // What the appearance hooks report about this controller.
    virtual bool isNavigationController() const { return false; }

    // The root view's superview, else the parent.
    ResponderPtr nextResponder() const override;

    // The appearance transitions the platform drives (they also run the hooks). A transition to
    // the state the controller is already in does nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // While held, moving the root view in or out of a window leaves the appearance calls to the
    // container that drives them (it calls the transitions itself, in its own order).
    void holdAppearance(bool held) { appearanceHeld_ = held; }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    friend class View;
    friend class Window;
    friend class Storyboard;

    void loadViewIfNeeded();
    void finishPresentation(const ViewControllerPtr& controller, std::function<void()> completion);

    ViewPtr view_;
    std::string title_;
    std::weak_ptr<ViewController> parent_;
    std::vector<ViewControllerPtr> children_;
    ViewControllerPtr presented_;
    std::weak_ptr<ViewController> presenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool transitionAnimated_ = false;
    bool loading_ = false;
    bool appearanceHeld_ = false;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    // The dimming view behind a form sheet.
    ViewPtr dimming_;
    bool editing_ = false;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<Storyboard> storyboard_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::optional<gfx::Size> popoverSize_;
    std::string sceneIdentifier_;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    SceneViewLoader sceneViewLoader_;
};

}  // namespace ui
