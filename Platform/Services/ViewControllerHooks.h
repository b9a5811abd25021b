#pragma once
// Hook slots of the platform's view-controller class: one slot for each of its four appearance
// methods. The view-controller class calls runAppearanceHook at the start of each of those methods,
// before its own body; a slot holds at most one hook for the whole process, so code that watches
// every screen (the SDK's view-controller conditions) installs once and never stacks a second copy.
// The slots live below the UI layer so that code which must not depend on the UI can install them.

#include "Platform/Foundation/Object.h"

#include <functional>

namespace sys {

enum class ViewControllerAppearance { WillAppear = 0, DidAppear = 1, WillDisappear = 2, DidDisappear = 3 };

struct ViewControllerAppearanceEvent {
    ViewControllerAppearance appearance;
    // The view controller whose appearance method runs.
    base::ObjectPtr controller;
    // A navigation controller (or one of its subclasses).
    bool isNavigationController = false;
    bool animated = false;
};

class ViewControllerHooks {
public:
    using Hook = std::function<void(const ViewControllerAppearanceEvent& event)>;

    // Fills the slot unless it already holds a hook; true when this call installed it.
    static bool installHook(ViewControllerAppearance appearance, Hook hook);
    static bool isHookInstalled(ViewControllerAppearance appearance);
    // Empties the slot (for tests that need a clean process state).
    static void removeHook(ViewControllerAppearance appearance);

    // Called by the view-controller class; runs the slot's hook, if any, on the calling thread.
    static void runAppearanceHook(const ViewControllerAppearanceEvent& event);
};

}  // namespace sys
