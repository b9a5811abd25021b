/*
 * Shows, resizes and dismisses bottom sheets, using one static list of entries as the record of
 * which presenter shows what. Presenting puts a backdrop and then the sheet's view into the
 * window, adds an entry and animates both in. Resizing and dismissing look the entry up by
 * presenter. Dismissal first marks the entry and removes it only when the slide-out completes, so
 * the presenter counts as occupied until then. Main-thread assertions at the public functions
 * stand in for a lock.
 */
#include "Platform/Components/SemiModal/SemiModal.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace semimodal {

namespace {

// The presenter is held weakly so the list doesn't keep it alive; the controller and backdrop are
// held strongly for as long as the entry stays.
struct Sheet {
    std::weak_ptr<ui::ViewController> presenter;
    ui::ViewControllerPtr controller;
    ui::ViewPtr backdrop;
    Options options;
    // True from the start of the slide-out until its completion. Resizing and a second dismissal
    // are refused meanwhile.
    bool dismissing = false;
};

// Every call may erase entries, so a pointer or reference into the list must not be used after
// another call.
std::vector<Sheet>& sheets() {
    static std::vector<Sheet> all;
    // Presenters that went away take their entries with them.
    std::erase_if(all, [](const Sheet& s) { return s.presenter.expired(); });
    return all;
}

// The result points into the vector and holds only until the list next changes. Callers rule out a
// null presenter first.
Sheet* sheetOf(const ui::ViewControllerPtr& presenter) {
    for (auto& s : sheets()) {
        if (s.presenter.lock() == presenter) return &s;
    }
    return nullptr;
}

// The sheet's frame for a size in the backdrop's bounds: centred at the bottom.
gfx::Rect placed(const gfx::Rect& area, gfx::Size size) {
    // In a 400 x 800 area, a size of 500 x 300 becomes 400 x 300 at x 0, y 500.
    double w = std::min(size.width, area.width());
    double h = std::min(size.height, area.height());
    return {area.midX() - w / 2, area.maxY() - h, w, h};
}

}  // namespace

bool presentSemiViewController(const ui::ViewControllerPtr& presenter, const ui::ViewControllerPtr& controller,
                               const Options& options, std::function<void()> completion) {
    base::assertMainThread();
    if (!presenter || !controller) {
        base::log("Semi-modal: a sheet needs a presenter and a controller");
        return false;
    }
    // isViewLoaded() is asked first, so a presenter whose view isn't loaded is refused without
    // touching view().
    auto window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
    if (!window || window->bounds().isEmpty()) {
        base::log(base::format("Semi-modal: %@ is not in a window", presenter));
        return false;
    }
    // A sheet still sliding out counts too; a new one can be shown once that dismissal has
    // completed.
    if (sheetOf(presenter)) {
        base::log(base::format("Semi-modal: %@ already shows a sheet", presenter));
        return false;
    }
    // The backdrop goes into the window before the sheet's view, so it lies beneath it. Being
    // outside the presenter's view, neither shrinks when that view is pushed back.
    auto backdrop = std::make_shared<ui::View>(window->bounds());
    backdrop->setBackgroundColor(gfx::Color::withWhite(0, 0.4));
    backdrop->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    backdrop->setAlpha(0);
    window->addSubview(backdrop);

    auto view = controller->view();
    gfx::Size size = view->frame().size;
    // A view without a usable size gets the full width and half the height: 400 x 400 in a 400 x
    // 800 window.
    if (size.width <= 0 || size.height <= 0) size = {window->bounds().width(), window->bounds().height() / 2};
    gfx::Rect frame = placed(window->bounds(), size);
    // Containment keeps a fixed order: add the child, insert its view, then tell it that it has
    // moved.
    presenter->addChildViewController(controller);
    // Starts one sheet height below its final place, just under the window's bottom edge, so the
    // animation makes it rise.
    view->setFrame(frame.offsetBy(0, frame.height()));
    window->addSubview(view);
    controller->didMoveToParentViewController(presenter.get());
    // Recorded before the animation starts, so the sheet can already be found, resized or
    // dismissed while it rises.
    sheets().push_back({presenter, controller, backdrop, options});

    auto presented = presenter->view();
    bool pushesBack = options.pushesBack;
    ui::View::animateWithDuration(
        AnimationDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
        [=] {
            backdrop->setAlpha(1);
            view->setFrame(frame);
            if (pushesBack) presented->setTransform(gfx::AffineTransform::makeScale(PushBackScale, PushBackScale));
        },
        [completion](bool) {
            if (completion) completion();
        });
    return true;
}

bool resizeSemiView(const ui::ViewControllerPtr& presenter, gfx::Size size) {
    base::assertMainThread();
    Sheet* sheet = presenter ? sheetOf(presenter) : nullptr;
    if (!sheet || sheet->dismissing) {
        base::log(base::format("Semi-modal: %@ shows no sheet to resize", presenter));
        return false;
    }
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0) {
        base::log(base::format("Semi-modal: refused sheet size %g x %g", size.width, size.height));
        return false;
    }
    auto view = sheet->controller->view();
    // The backdrop's bounds serve as the window's, since its flexible mask lets it follow the
    // window's size.
    gfx::Rect frame = placed(sheet->backdrop->bounds(), size);
    // A sheet already of that size does not move: nothing runs that would hold up the touches.
    if (view->frame() == frame && !view->layer()->hasAnimations()) return true;
    // Beginning from the current state lets a resize take over smoothly from a rise or an earlier
    // resize still running.
    ui::View::animateWithDuration(AnimationDuration, 0,
                                  ui::ViewAnimationOptionCurveEaseInOut | ui::ViewAnimationOptionBeginFromCurrentState,
                                  [view, frame] { view->setFrame(frame); }, {});
    return true;
}

bool dismissSemiModalView(const ui::ViewControllerPtr& presenter, std::function<void()> completion) {
    base::assertMainThread();
    Sheet* sheet = presenter ? sheetOf(presenter) : nullptr;
    if (!sheet || sheet->dismissing) {
        base::log(base::format("Semi-modal: %@ shows no sheet to dismiss", presenter));
        return false;
    }
    sheet->dismissing = true;
    // The blocks below capture these copies, not the Sheet pointer, because the list may change
    // before the animation ends.
    auto controller = sheet->controller;
    auto backdrop = sheet->backdrop;
    auto view = controller->view();
    auto presented = presenter->view();
    std::weak_ptr<ui::ViewController> weakPresenter = presenter;
    // The sheet sits on the bottom edge, so one height further down takes it fully out of the
    // window.
    gfx::Rect gone = view->frame().offsetBy(0, view->frame().height());
    ui::View::animateWithDuration(
        AnimationDuration, 0, ui::ViewAnimationOptionCurveEaseIn | ui::ViewAnimationOptionBeginFromCurrentState,
        [=] {
            backdrop->setAlpha(0);
            view->setFrame(gone);
            presented->setTransform(gfx::AffineTransform::identity());
        },
        [=](bool) {
            // The reverse of the presenting order: announce the removal, take the view out, then
            // detach the child.
            controller->willMoveToParentViewController(nullptr);
            view->removeFromSuperview();
            controller->removeFromParentViewController();
            backdrop->removeFromSuperview();
            // Removed before completion runs, so the completion may present a new sheet from the
            // same presenter.
            std::erase_if(sheets(), [&](const Sheet& s) { return s.controller == controller; });
            if (completion) completion();
        });
    return true;
}

// A sheet that is sliding out is still returned until its entry is removed.
ui::ViewControllerPtr semiModalViewController(const ui::ViewControllerPtr& presenter) {
    base::assertMainThread();
    Sheet* sheet = presenter ? sheetOf(presenter) : nullptr;
    return sheet ? sheet->controller : nullptr;
}

ui::ViewPtr semiModalBackdrop(const ui::ViewControllerPtr& presenter) {
    base::assertMainThread();
    Sheet* sheet = presenter ? sheetOf(presenter) : nullptr;
    return sheet ? sheet->backdrop : nullptr;
}

}  // namespace semimodal
