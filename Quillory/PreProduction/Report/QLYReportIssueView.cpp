/*
 * Splits the report screen between a description card on top and a screenshot strip at the bottom,
 * and resizes the card when a pad's keyboard moves. The keyboard handlers store its height first
 * and then start the animation, which reads that height. Ordinary layout passes read the same
 * value, so a pass while the keyboard is up keeps the card above it.
 */
#include "Quillory/PreProduction/Report/QLYReportIssueView.h"

#include "Platform/UIKit/Application.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <algorithm>

namespace qly {

namespace {

// A number of the keyboard note's user info; 0 when it is missing.
double reportKeyboardNumber(const base::Notification& note, const char* key) {
    const auto& info = note.userInfo();
    if (info.is_object() && info.contains(key) && info[key].is_number()) return info[key].get<double>();
    return 0;
}

}  // namespace

QLYReportIssueView::~QLYReportIssueView() { base::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<QLYReportIssueView> QLYReportIssueView::make() {
    auto view = std::make_shared<QLYReportIssueView>(Private{});
    view->issueDescription_ = QLYIssueDescriptionView::make();
    // On other devices nothing is observed here, so the keyboard height stays 0 unless a handler
    // is called directly.
    if (QLYUtilities::deviceIsIPad()) {
        auto& center = base::NotificationCenter::defaultCenter();
        center.addObserver(view, &QLYReportIssueView::keyboardWillShow, ui::KeyboardWillShowNotification);
        center.addObserver(view, &QLYReportIssueView::keyboardWillHide, ui::KeyboardWillHideNotification);
    }
    view->containerView_ = QLYBasicContainerView::make(view->issueDescription_);
    view->containerView_->setShouldDrawBottomSeparator(true);
    view->addSubview(view->containerView_);
    view->screenshotList_ = QLYScreenshotListView::screenshotListView();
    view->addSubview(view->screenshotList_);
    return view;
}

void QLYReportIssueView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double W = bounds().size.width, H = bounds().size.height;
    // The strip's 160 points are the least kept free. With a height of 700, a keyboard of 264
    // gives a card of 436, while one of 100 gives 540.
    containerView_->setFrame({0, 0, W, H - std::max(ScreenshotListHeight, keyboardHeight_)});
    screenshotList_->setFrame({0, H - ScreenshotListHeight, W, ScreenshotListHeight});
    screenshotList_->layoutIfNeeded();
    // Told last, so the listener finds the card and the strip already at their new frames.
    if (auto listener = delegate()) listener->didLayoutSubviews();
}

void QLYReportIssueView::keyboardWillShow(const base::Notification& note) {
    const auto frame =
        ui::rectFromValue(note.userInfo().is_object() && note.userInfo().contains(ui::KeyboardFrameEndUserInfoKey)
                              ? note.userInfo()[ui::KeyboardFrameEndUserInfoKey]
                              : base::Value());
    const gfx::Size size = frame ? frame->size : gfx::Size{};
    // In landscape the rect's width is taken as the keyboard's height, which suits a frame given
    // in coordinates that don't turn with the interface: 352 by 1024 yields 352. A missing frame
    // yields 0.
    keyboardHeight_ = ui::isLandscape(ui::Application::shared().statusBarOrientation()) ? size.width : size.height;
    startViewKeyboardAnimationWithDuration(
        reportKeyboardNumber(note, ui::KeyboardAnimationDurationUserInfoKey),
        static_cast<int>(reportKeyboardNumber(note, ui::KeyboardAnimationCurveUserInfoKey)));
}

void QLYReportIssueView::keyboardWillHide(const base::Notification& note) {
    keyboardHeight_ = 0;
    startViewKeyboardAnimationWithDuration(
        reportKeyboardNumber(note, ui::KeyboardAnimationDurationUserInfoKey),
        static_cast<int>(reportKeyboardNumber(note, ui::KeyboardAnimationCurveUserInfoKey)));
}

void QLYReportIssueView::startViewKeyboardAnimationWithDuration(double duration, int curve) {
    const double H = bounds().size.height;
    ui::View::beginAnimations("qly_keyboard");
    ui::View::setAnimationDuration(duration);
    ui::View::setAnimationCurve(static_cast<ui::ViewAnimationCurve>(curve));
    const gfx::Rect frame = containerView_->frame();
    containerView_->setFrame({frame.origin.x, frame.origin.y, frame.size.width, H - keyboardHeight_});
    // Laying out between begin and commit lets the frames inside the card move in the same
    // animation; left to a later pass, they would change outside it.
    containerView_->layoutIfNeeded();
    if (auto content = containerView_->contentView()) content->layoutIfNeeded();
    ui::View::commitAnimations();
}

}  // namespace qly
