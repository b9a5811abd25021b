#pragma once
// The simple feedback form's view: a navigation bar on top, the text view below it and a red
// error line at the bottom (empty, and so zero high, until a refused send on a pad fills it).

#include "Norvella/UI/Reporting/SimpleFeedback/QRNFeedbackPlaceHolderTextView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/View.h"

#include <memory>
#include <string>

namespace qrn {

class QRNFeedbackView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNFeedbackView(Private, const gfx::Rect& frame = {});
    // With its subviews in place.
    static std::shared_ptr<QRNFeedbackView> make(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::NavigationBar>& navigationBar() const { return navigationBar_; }
    const std::shared_ptr<ui::Label>& errorLabel() const { return errorLabel_; }
    const std::shared_ptr<QRNFeedbackPlaceHolderTextView>& feedbackTextView() const { return feedbackTextView_; }
    // The bar's first item; none before the controller sets one.
    ui::NavigationItemPtr navigationItem() const;

    // 45 high, or 30 on a phone held sideways when the form is built (not changed on rotation).
    static gfx::Rect initialNavigationBarRect();
    void showError(const std::string& message);
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::NavigationBar> navigationBar_;
    std::shared_ptr<ui::Label> errorLabel_;
    std::shared_ptr<QRNFeedbackPlaceHolderTextView> feedbackTextView_;
};

}  // namespace qrn
