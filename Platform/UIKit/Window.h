#pragma once
// Windows: the roots of view trees, placed on the screen by their frame (screen coordinates) and
// shown above one another by level, then by the order in which they were shown. The application
// lists them weakly: a window lives as long as something else holds it. A window delivers the
// touches of its events to gesture recognisers and views, and holds its root view controller.

#include "Platform/UIKit/View.h"

#include <cstdint>
#include <memory>

namespace ui {

class Screen;
class Window;
using WindowPtr = std::shared_ptr<Window>;

inline constexpr const char* WindowDidBecomeVisibleNotification = "WindowDidBecomeVisibleNotification";
inline constexpr const char* WindowDidBecomeHiddenNotification = "WindowDidBecomeHiddenNotification";
inline constexpr const char* WindowDidBecomeKeyNotification = "WindowDidBecomeKeyNotification";
inline constexpr const char* WindowDidResignKeyNotification = "WindowDidResignKeyNotification";

class Window : public View {
public:
    // Hidden until shown, at the normal level, on the main screen.
    explicit Window(const gfx::Rect& frame = {});
    ~Window() override;

    WindowLevel windowLevel() const { return level_; }
    void setWindowLevel(WindowLevel level);

    // Showing a window puts it in front of the windows of its level.
    void setHidden(bool hidden) override;
    bool isKeyWindow() const;
    // Makes this the application's key window (the previous one resigns first).
    virtual void makeKeyWindow();
    void makeKeyAndVisible();
    // Called when the window has become key, and when it stops being key.
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // The controller's view becomes the window's content, filling its bounds.
    virtual void setRootViewController(std::shared_ptr<ViewController> controller);

    std::shared_ptr<Screen> screen() const;
    void setScreen(std::shared_ptr<Screen> screen);

    // Delivers an event: touches to the gesture recognisers they were given, then to their views.
    virtual void sendEvent(const Event& event);

    // The application.
    ResponderPtr nextResponder() const override;

    // Increases each time the window is shown; orders windows within a level.
    std::uint64_t orderStamp() const { return order_; }

    // Lays out the root view for an interface orientation (the application does this when the
    // interface turns): the root view's bounds and transform follow the orientation while the
    // window keeps its portrait frame on systems before 8.0; from 8.0 the window takes the
    // screen's new bounds.
    void applyInterfaceOrientation(InterfaceOrientation orientation);

private:
    friend class Application;
    void registerWithApplication();
    void deliverTouchesToViews(const Event& event);
    void updateRecognizers(const Event& event);

    WindowLevel level_ = WindowLevelNormal;
    std::shared_ptr<ViewController> root_;
    std::shared_ptr<Screen> screen_;
    std::uint64_t order_ = 0;
    bool registered_ = false;
};

}  // namespace ui
