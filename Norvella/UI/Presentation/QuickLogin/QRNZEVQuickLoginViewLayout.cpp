/*
 * Builds the quick-login view and leaves the placing of its parts to an exchangeable layout
 * object. make creates the subviews and then has the layout configure them; from then on the view
 * forwards its layout passes to that object, which computes frames from the view's current bounds.
 * Both concrete layouts stack header and description from the top, set one label against the
 * bottom and give the table the space between. The ZEV layout creates its bar and footer while
 * configuring, so configureView has to run before layoutSubviews.
 */
#include "Norvella/UI/Presentation/QuickLogin/QRNZEVQuickLoginViewLayout.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNZEVLoginChrome.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Utility/Categories/NSException+QRNAdditions.h"
#include "Norvella/Utility/Categories/UILabel+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"

#include <cmath>

namespace qrn {

std::shared_ptr<QRNQuickLoginHeaderView> QRNQuickLoginHeaderView::make() {
    auto header = std::make_shared<QRNQuickLoginHeaderView>(Private{});
    header->logoImageView_ = std::make_shared<ui::ImageView>(qrn_imageNamed("logoImage"));
    header->logoImageView_->sizeToFit();
    header->addSubview(header->logoImageView_);
    return header;
}

void QRNQuickLoginHeaderView::setEdgeInsets(const gfx::EdgeInsets& insets) {
    edgeInsets_ = insets;
    setNeedsLayout();
}

void QRNQuickLoginHeaderView::setImageSize(gfx::Size size) {
    auto origin = logoImageView_->frame().origin;
    // The size goes into the image view's own frame; the old origin stays until the next layout
    // pass sets it.
    logoImageView_->setFrame({origin, size});
    setNeedsLayout();
}

// Ignores the proposed size and answers with logo plus insets. sizeToFit therefore depends on the
// insets, which the layouts set first.
gfx::Size QRNQuickLoginHeaderView::sizeThatFits(gfx::Size) const {
    auto logo = imageSize();
    return {edgeInsets_.left + logo.width + edgeInsets_.right, edgeInsets_.top + logo.height + edgeInsets_.bottom};
}

void QRNQuickLoginHeaderView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto logo = imageSize();
    // Truncated to land on a whole point: in a width of 320 a logo 187 wide starts at 160 - 93.5 =
    // 66.5, cut to 66. When not centred, the left inset decides.
    double x = alignCenterHorizontally_ ? std::trunc(bounds().size.width / 2 - logo.width / 2) : edgeInsets_.left;
    logoImageView_->setFrame({x, edgeInsets_.top, logo.width, logo.height});
}

std::shared_ptr<QRNQuickLoginView> QRNQuickLoginView::make(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNQuickLoginView>(Private{});
    view->headerView_ = QRNQuickLoginHeaderView::make();
    view->addSubview(view->headerView_);
    view->descriptionLabel_ = std::make_shared<ui::Label>();
    if (auto theme = QRNThemeManager::currentTheme())
        view->descriptionLabel_->setFont(theme->hintRegularFontWithSize(12));
    view->descriptionLabel_->setTextColor(norvella_steel());
    view->descriptionLabel_->setBackgroundColor(view->backgroundColor());
    view->descriptionLabel_->setText(QRNLocalizedString("Select your name from the list below"));
    // Fixes the label's size once, after font and text are known; the layouts read this size back
    // and change just the position.
    view->descriptionLabel_->sizeToFit();
    view->addSubview(view->descriptionLabel_);
    view->tableView_ = ui::TableView::make({}, ui::TableViewStyle::Plain);
    // An empty footer view stops a plain table from drawing separator lines for rows that do not
    // exist below the last user.
    view->tableView_->setTableFooterView(std::make_shared<ui::View>());
    view->tableView_->setSeparatorColor(norvella_lightSteel());
    view->addSubview(view->tableView_);
    view->appVersionLabel_ = std::make_shared<ui::Label>();
    view->appVersionLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // 0 lifts the limit on lines, so a long version text can wrap.
    view->appVersionLabel_->setNumberOfLines(0);
    view->addSubview(view->appVersionLabel_);
    qrn_configureAccessibilityLabel(*view, QRNLocalizedString("Users Login View"));
    qrn_configureAccessibilityLabel(*view->tableView_, QRNLocalizedString("Users List"));
    view->layout_ = std::move(layout);
    // Comes last because a layout reaches into the header and recolours the labels, which must
    // exist by then.
    if (view->layout_) view->layout_->configureView(*view);
    return view;
}

std::optional<gfx::AttributedString> QRNQuickLoginView::appVersionText() const {
    return qrn_attributedText(*appVersionLabel_);
}

void QRNQuickLoginView::setAppVersionText(const std::optional<gfx::AttributedString>& text) {
    qrn_setAttributedText(*appVersionLabel_, text);
    // QRNQuickLoginViewLayout takes the label's size from its bounds, so a new text has to be
    // measured here before the next pass.
    appVersionLabel_->sizeToFit();
    setNeedsLayout();
}

void QRNQuickLoginView::setBackgroundColor(std::optional<gfx::Color> color) {
    ui::View::setBackgroundColor(color);
    // The labels carry the view's background colour themselves and must follow it. The checks
    // cover a call made before make has created them.
    if (appVersionLabel_) appVersionLabel_->setBackgroundColor(color);
    if (descriptionLabel_) descriptionLabel_->setBackgroundColor(color);
}

void QRNQuickLoginView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout_) layout_->layoutSubviews();
}

void QRNAbstractQuickLoginViewLayout::configureView(ui::View& view) { QRNViewLayout::configureView(view); }

// Has no default placement: a layout derived from this class must override it, or the first layout
// pass throws.
void QRNAbstractQuickLoginViewLayout::layoutSubviews() { throw qrn_NotOverridenException(); }

std::shared_ptr<QRNQuickLoginView> QRNAbstractQuickLoginViewLayout::quickLoginView() const {
    return std::dynamic_pointer_cast<QRNQuickLoginView>(view());
}

void QRNZEVQuickLoginViewLayout::configureView(ui::View& view) {
    // Goes first because quickLoginView() below gets its view through the base class.
    QRNAbstractQuickLoginViewLayout::configureView(view);
    view.setBackgroundColor(norvella_white());
    if (auto quick = quickLoginView()) {
        quick->headerView()->setBackgroundColor(norvella_white());
        quick->headerView()->setAlignCenterHorizontally(false);
    }
    topSeparator_ = QRNZEVLoginTopSeparator();
    view.addSubview(topSeparator_);
    footerLabel_ = QRNZEVLoginFooterLabel();
    view.addSubview(footerLabel_);
}

void QRNZEVQuickLoginViewLayout::layoutSubviews() {
    auto view = quickLoginView();
    if (!view) return;
    auto size = view->bounds().size;
    double w = size.width, h = size.height;
    // A square view counts as portrait.
    bool landscape = w > h;
    topSeparator_->setFrame({0, 0, w, topSeparator_->bounds().size.height});
    double barBottom = topSeparator_->frame().maxY();
    auto& header = *view->headerView();
    // In portrait the top inset of 25 makes the gap under the bar; in landscape it is 0 and the
    // header's frame is moved down by 12 instead. The insets must be set before sizeToFit, which
    // adds them up.
    header.setEdgeInsets(landscape ? gfx::EdgeInsets{0, 19, 0, 17} : gfx::EdgeInsets{25, 19, 0, 17});
    header.sizeToFit();
    auto headerSize = header.bounds().size;
    // In landscape the header keeps its own width, leaving the right side to the version text; in
    // portrait it spans the view.
    if (landscape)
        header.setFrame({0, barBottom + 12, headerSize.width, headerSize.height});
    else
        header.setFrame({0, barBottom, w, headerSize.height});

    auto& version = *view->appVersionLabel();
    // Measured anew on each pass, since the width between the margins changes on rotation: 320
    // leaves 284.
    auto text = qrn_textSizeConstrainedToSize(version, {std::trunc(w - 19 - 17), 0});
    if (landscape) {
        version.setTextAlignment(gfx::TextAlignment::Right);
        // Ends 17 short of the right edge and is centred on the header's height. In a width of
        // 568, a text 100 wide starts at 451 and ends at 551.
        version.setFrame({w - 17 - text.width, header.frame().minY() + headerSize.height / 2 - text.height / 2,
                          std::ceil(text.width), std::ceil(text.height)});
    } else {
        version.setTextAlignment(gfx::TextAlignment::Left);
        version.setFrame({19, header.frame().maxY() + 16, std::ceil(text.width), std::ceil(text.height)});
    }

    auto& description = *view->descriptionLabel();
    auto descriptionSize = description.bounds().size;
    // In landscape the version stands beside the header, so the description follows the header; in
    // portrait it follows the version below it.
    double descriptionTop = landscape ? header.frame().maxY() + 12 : version.frame().maxY() + 10;
    description.setFrame({19, descriptionTop, descriptionSize.width, descriptionSize.height});

    auto footer = footerLabel_->bounds().size;
    // Used twice, below the footer and between footer and table. In portrait with a height of 568
    // and a footer 15 high, the footer starts at 536 and the table ends at 519.
    double bottom = landscape ? 8 : 17;
    footerLabel_->setFrame(
        {std::trunc(w / 2 - footer.width / 2), h - bottom - footer.height, footer.width, footer.height});

    double y = description.frame().maxY() + (landscape ? 12 : 10);
    // The table takes what is left, so it must be placed after the description above and the
    // footer below.
    view->tableView()->setFrame({0, y, w, std::trunc(footerLabel_->frame().minY() - bottom - y)});
}

void QRNQuickLoginViewLayout::configureView(ui::View& view) {
    QRNAbstractQuickLoginViewLayout::configureView(view);
    view.setBackgroundColor(norvella_white());
    if (auto quick = quickLoginView()) {
        quick->headerView()->setBackgroundColor(norvella_lightSteel());
        quick->headerView()->setAlignCenterHorizontally(true);
        // Gives the logo a fixed size, whatever the image's own; the header's height follows from
        // it.
        quick->headerView()->setImageSize({187, 33});
    }
}

void QRNQuickLoginViewLayout::layoutSubviews() {
    auto view = quickLoginView();
    if (!view) return;
    auto size = view->bounds().size;
    double w = size.width, h = size.height;
    bool landscape = w > h;
    // The first value pads the logo above and below; the second is the gap under the version text
    // and again between it and the table.
    double t = landscape ? 10 : 25, b = landscape ? 8 : 17;
    auto& header = *view->headerView();
    header.setEdgeInsets({t, 0, t, 0});
    header.sizeToFit();
    // sizeToFit supplies the height, then the width is stretched to the view. In portrait the
    // height is 25 + 33 + 25 = 83, so the description starts at 93.
    header.setFrame({0, 0, w, header.bounds().size.height});
    auto& description = *view->descriptionLabel();
    auto descriptionSize = description.bounds().size;
    description.setFrame({19, header.frame().maxY() + 10, descriptionSize.width, descriptionSize.height});
    auto& version = *view->appVersionLabel();
    auto versionSize = version.bounds().size;
    version.setFrame(
        {std::trunc(w / 2 - versionSize.width / 2), h - b - versionSize.height, versionSize.width, versionSize.height});
    double y = description.frame().maxY() + 10;
    // With a height of 480 in portrait and a version text 15 high, the text starts at 448 and the
    // table ends at 431.
    view->tableView()->setFrame({0, y, w, std::trunc(version.frame().minY() - b - y)});
}

}  // namespace qrn
