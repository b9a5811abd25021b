/*
 * Builds a plain report screen in code and ties its two buttons to the issue composer. loadView
 * makes the bar and the image view, viewWillAppear fills the picture from the first attachment,
 * and a tap settles the composer before the subclass hears how the screen ended. The composer
 * therefore has to be set, with its screenshot added, before the screen appears.
 */
#include "Norvella/UI/Reporting/QRNReportScreenPlaceholder.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Reporting/QRNReportIssueViewController.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/Screen.h"

namespace qrn {

namespace {

// The bar on top, the screenshot below it with a margin.
class QRNReportPlaceholderView : public ui::View {
public:
    QRNReportPlaceholderView(std::shared_ptr<ui::NavigationBar> bar, std::shared_ptr<ui::ImageView> thumbnail)
        : bar_(std::move(bar)), thumbnail_(std::move(thumbnail)) {
        setBackgroundColor(gfx::Color::whiteColor());
    }
    static std::shared_ptr<QRNReportPlaceholderView> make(std::shared_ptr<ui::NavigationBar> bar,
                                                          std::shared_ptr<ui::ImageView> thumbnail) {
        auto view = std::make_shared<QRNReportPlaceholderView>(bar, thumbnail);
        view->addSubview(bar);
        view->addSubview(thumbnail);
        return view;
    }
    void layoutSubviews() override {
        ui::View::layoutSubviews();
        const gfx::Size size = bounds().size;
        bar_->setFrame({0, 0, size.width, 44});
        // The bar's 44 points and a margin of 20 give the top of 64; 40 is both side margins, and
        // 84 is that top plus the margin below. In a 320 by 480 view the picture is 280 by 396 and
        // ends at 460. A view smaller than its margins gives 0 instead of a negative size.
        thumbnail_->setFrame({20, 64, std::max(0.0, size.width - 40), std::max(0.0, size.height - 84)});
    }

private:
    std::shared_ptr<ui::NavigationBar> bar_;
    std::shared_ptr<ui::ImageView> thumbnail_;
};

}  // namespace

void QRNReportScreenPlaceholder::loadView() {
    bar_ = ui::NavigationBar::make();
    thumbnail_ = ui::ImageView::make();
    thumbnail_->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto self = sharedAs<QRNReportScreenPlaceholder>();
    auto item = ui::NavigationItem::make(screenTitle());
    item->setLeftBarButtonItem(ui::BarButtonItem::makeWithSystemItem(
        ui::BarButtonSystemItem::Cancel, self, ui::BarButtonItem::method(self, &QRNReportScreenPlaceholder::didTapCancelButton)));
    item->setRightBarButtonItem(ui::BarButtonItem::makeWithTitle(
        "Send", ui::BarButtonItemStyle::Done, self, ui::BarButtonItem::method(self, &QRNReportScreenPlaceholder::didTapSendButton)));
    bar_->setItems({item});
    auto view = QRNReportPlaceholderView::make(bar_, thumbnail_);
    view->setFrame(ui::Screen::mainScreen()->bounds());
    view->setAccessibilityLabel(screenTitle());
    setView(view);
}

void QRNReportScreenPlaceholder::viewWillAppear(bool animated) {
    QRNBaseViewController::viewWillAppear(animated);
    // With no composer or no attachment the image view stays as it is.
    if (issueComposer_ && !issueComposer_->attachments().empty())
        thumbnail_->setImage(issueComposer_->thumbnailForAttachment(*issueComposer_->attachments().front()));
}

void QRNReportScreenPlaceholder::didTapCancelButton(ui::BarButtonItem&) {
    if (issueComposer_) issueComposer_->discardIssue();
    finishedWithCancel();
}

void QRNReportScreenPlaceholder::didTapSendButton(ui::BarButtonItem&) {
    // With an enabled composer this blocks until the screenshot files are written, so the delegate
    // is not told before then.
    if (issueComposer_) issueComposer_->reportIssue();
    finishedWithSuccess();
}

// loadView uses it both as the bar's title and as the view's accessibility label.
std::string QRNReportIssueViewController::screenTitle() const { return QRNLocalizedString("Report a Bug"); }

}  // namespace qrn
