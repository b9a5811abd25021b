#pragma once
// What the two-finger slide handler tells its owner when the slide is done.

namespace qly {

class QLYDoubleSlideGestureHandler;

class QLYDoubleSlideGestureHandlerDelegate {
public:
    virtual ~QLYDoubleSlideGestureHandlerDelegate() = default;
    // doubleSlideGestureHandlerDidSlide:
    virtual void doubleSlideGestureHandlerDidSlide(QLYDoubleSlideGestureHandler& handler) = 0;
};

}  // namespace qly
