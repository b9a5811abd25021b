#pragma once
// The welcome page: the message's web page inset in the view, seen only through a stretchable
// mask picture ("welcomeMessageMask") that keeps its top and bottom 19 points.

#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/WebView.h"

#include <memory>
#include <string>

namespace qrn {

class QRNWelcomeMessageView : public ui::View, public ui::GestureRecognizerDelegate {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double HorizontalInset = 33;
    static constexpr double VerticalInset = 60;

    explicit QRNWelcomeMessageView(Private, const gfx::Rect& frame = {});
    static std::shared_ptr<QRNWelcomeMessageView> make(const gfx::Rect& frame = {});

    void addRichMessageView();
    // A plain request for the address, loaded in the web view.
    void loadWelcomeMessageWithURL(const std::string& url);
    void layoutSubviews() override;
    // A sideways stroke over the page is the tutorial's swipe, not a scroll of the page.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

    const std::shared_ptr<ui::WebView>& richMessageView() const { return richMessageView_; }
    const std::shared_ptr<ui::ImageView>& richMessageViewMask() const { return richMessageViewMask_; }

private:
    std::shared_ptr<ui::WebView> richMessageView_;
    std::shared_ptr<ui::ImageView> richMessageViewMask_;
};

}  // namespace qrn
