/*
 * Keeps a fixed-size content panel centred in its window and moves it up for the keyboard in
 * landscape. The controller installs a plain container view, puts the content controller's view in
 * it when the view loads, and turns the keyboard notifications into animated calls of
 * setKeyboardVisible. The panel's place is computed from the container's bounds and the keyboard
 * flag alone, so any layout pass can work it out afresh.
 */
#include "Norvella/UI/Presentation/QRNSmallWindowViewController.h"

#include "Norvella/Utility/Categories/NSDictionary+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Platform/UIKit/Application.h"

#include <cmath>

namespace qrn {

void QRNSmallWindowView::setMainView(const ui::ViewPtr& view) {
    if (view == mainView_) return;
    if (mainView_) mainView_->removeFromSuperview();
    // The container starts with an empty rectangle, which puts the panel at -160, -240 at first;
    // layoutSubviews corrects this once the bounds are known.
    if (view) view->setFrame(mainViewFrame());
    mainView_ = view;
    if (!view) return;
    addSubview(view);
    setupShadowForLayer(*view->layer());
    qrn_applyParallaxMotionEffect(*view);
    setNeedsLayout();
}

void QRNSmallWindowView::setKeyboardVisible(bool visible) {
    keyboardVisible_ = visible;
    // The bounds have not changed, so without this mark layoutIfNeeded could find nothing to do
    // and the panel would stay put.
    setNeedsLayout();
    layoutIfNeeded();
}

gfx::Rect QRNSmallWindowView::mainViewFrame() const {
    gfx::Size size = bounds().size;
    double x = std::round((size.width - PanelWidth) / 2);
    double y = std::round((size.height - PanelHeight) / 2);
    // Bounds of 1366 by 1024 give x 523 and y 272, or y 122 with the keyboard up. Square bounds
    // count as portrait and are not lifted.
    if (size.width > size.height && keyboardVisible_) y -= KeyboardLift;
    return {x, y, PanelWidth, PanelHeight};
}

void QRNSmallWindowView::setupShadowForLayer(ui::Layer& layer) {
    layer.setShadowColor(gfx::Color::blackColor());
    layer.setShadowOpacity(0.5);
    layer.setShadowRadius(3);
    layer.setShadowOffset({3, 3});
    layer.setBorderColor(qrn_colorWithRgb(0xC8C7CC));
    layer.setBorderWidth(1);
}

void QRNSmallWindowView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (mainView_) mainView_->setFrame(mainViewFrame());
}

void QRNSmallWindowViewController::awakeFromInjection() {
    if (!notificationCenter_) return;
    // Registration waits for injection because it needs both the injected centre and an object
    // already held by a shared pointer.
    auto self = sharedAs<QRNSmallWindowViewController>();
    notificationCenter_->addObserver(self, &QRNSmallWindowViewController::keyboardWillShow,
                                     ui::KeyboardWillShowNotification);
    notificationCenter_->addObserver(self, &QRNSmallWindowViewController::keyboardWillHide,
                                     ui::KeyboardWillHideNotification);
}

QRNSmallWindowViewController::~QRNSmallWindowViewController() {
    // Removal goes by the raw pointer, since no shared pointer to this object can be had in its
    // destructor.
    if (notificationCenter_) notificationCenter_->removeObserver(this);
}

void QRNSmallWindowViewController::loadView() { setView(std::make_shared<QRNSmallWindowView>(gfx::Rect{})); }

void QRNSmallWindowViewController::viewDidLoad() {
    QRNBaseViewController::viewDidLoad();
    if (!content_) return;
    // The containment order matters: the child is added first, its view is installed next, and
    // only then is it told that the move is complete.
    addChildViewController(content_);
    smallWindowView()->setMainView(content_->view());
    content_->didMoveToParentViewController(this);
}

void QRNSmallWindowViewController::keyboardWillShow(const base::Notification& notification) {
    // A keyboard that takes no room on the screen (a hardware one) lifts nothing.
    animateKeyboard(notification, ui::keyboardTakesRoom(notification.userInfo()));
}

void QRNSmallWindowViewController::keyboardWillHide(const base::Notification& notification) {
    animateKeyboard(notification, false);
}

void QRNSmallWindowViewController::animateKeyboard(const base::Notification& notification, bool visible) {
    // The animation block holds the view weakly, so it neither prolongs the view's life nor
    // touches one already gone.
    std::weak_ptr<QRNSmallWindowView> weakView = smallWindowView();
    ui::View::animateWithDuration(
        qrn_keyboardAnimationDuration(notification.userInfo()), 0, qrn_keyboardAnimation(notification.userInfo()),
        [weakView, visible] {
            if (auto view = weakView.lock()) view->setKeyboardVisible(visible);
        },
        nullptr);
}

std::shared_ptr<QRNSmallWindowView> QRNSmallWindowViewController::smallWindowView() {
    return std::dynamic_pointer_cast<QRNSmallWindowView>(view());
}

}  // namespace qrn
