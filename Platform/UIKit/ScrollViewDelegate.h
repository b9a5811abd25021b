#pragma once
// What a scroll view tells its delegate, in a header of its own so that a delegate's header needs
// not the scroll view.

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // At every change of the content offset: a drag, a call, each step of an animated scroll.
    virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
    // When the finger lifts; nothing here decelerates, so `decelerate` is false unless the view
    // settles onto a page.
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool decelerate) {
        (void)scrollView;
        (void)decelerate;
    }
};

}  // namespace ui
