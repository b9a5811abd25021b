#include "Norvella/UI/Reporting/GiveFeedback/QRNGiveFeedbackView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/Foundation/Format.h"

#include <algorithm>
#include <cmath>

namespace qrn {

namespace {

// Text measured for a width "with unbounded height".
constexpr double QRNFeedbackUnboundedHeight = 100000;

gfx::Size qrnFeedbackTextSize(const ui::Label& label, gfx::Size constraint) {
    return qrn_SizeWithFont(label.text().value_or(""), label.font(), constraint, label.lineBreakMode());
}

std::shared_ptr<ui::Label> qrnFeedbackRowLabel(const std::string& key, gfx::FontPtr font, gfx::Color color,
                                               std::optional<gfx::Color> background) {
    auto label = ui::Label::make();
    label->setText(QRNLocalizedString(key));
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setBackgroundColor(background);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    return label;
}

gfx::FontPtr qrnFeedbackFont(bool medium, double size) {
    auto theme = QRNThemeManager::currentTheme();
    if (!theme) return nullptr;
    return medium ? theme->hintMediumFontWithSize(size) : theme->hintRegularFontWithSize(size);
}

}  // namespace

// ---- description ----

std::shared_ptr<QRNDescriptionContainerView> QRNDescriptionContainerView::make() {
    auto view = std::make_shared<QRNDescriptionContainerView>();
    view->descriptionTextView_ = ui::TextView::make();
    qrn_configureAccessibilityLabel(*view->descriptionTextView_, QRNLocalizedString("Problem Description"),
                                    QRNLocalizedString("You must write at least 10 characters"));
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeIssueDescriptionTextView(*view->descriptionTextView_);
    view->addSubview(view->descriptionTextView_);
    return view;
}

std::string QRNDescriptionContainerView::descriptionText() const {
    return inputPromptVisible_ ? std::string() : descriptionTextView_->text();
}

void QRNDescriptionContainerView::setDescriptionText(const std::optional<std::string>& text) {
    if (text && !text->empty()) {
        descriptionTextView_->setText(*text);
        setupInput();
    } else {
        setupInputPrompt();
    }
}

void QRNDescriptionContainerView::setDescriptionActive(bool active) {
    if (active) {
        if (!inputPromptVisible_) return;
        descriptionTextView_->setText(std::string());
        setupInput();
    } else if (descriptionText().empty()) {
        setupInputPrompt();
    } else {
        setupInput();
    }
}

void QRNDescriptionContainerView::setupInputPrompt() {
    descriptionTextView_->setText(QRNLocalizedString("Enter feedback here"));
    descriptionTextView_->setTextColor(qrn_colorWithRgb(0xC9C9CA));
    inputPromptVisible_ = true;
}

void QRNDescriptionContainerView::setupInput() {
    descriptionTextView_->setTextColor(gfx::Color::blackColor());
    inputPromptVisible_ = false;
}

void QRNDescriptionContainerView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto size = bounds().size;
    descriptionTextView_->setFrame({edgeInsets_.left, edgeInsets_.top,
                                    std::max(0.0, size.width - edgeInsets_.left - edgeInsets_.right),
                                    std::max(0.0, size.height - edgeInsets_.top - edgeInsets_.bottom)});
}

// ---- rating ----

std::shared_ptr<QRNRatingView> QRNRatingView::make(unsigned ratingScale) {
    auto view = std::make_shared<QRNRatingView>();
    view->setIsAccessibilityElement(true);
    view->setAccessibilityTraits(ui::AccessibilityTraitAdjustable);
    view->ratingScale_ = ratingScale;
    for (unsigned i = 0; i < ratingScale; ++i) {
        auto star = ui::ImageView::make();
        view->ratingImageViews_.push_back(star);
        view->addSubview(star);
    }
    view->updateRating();
    auto tap = ui::TapGestureRecognizer::make();
    tap->addTarget(view, &QRNRatingView::didTapOnRating);
    view->addGestureRecognizer(tap);
    auto pan = ui::PanGestureRecognizer::make();
    pan->addTarget(view, &QRNRatingView::didPanOnRating);
    view->addGestureRecognizer(pan);
    return view;
}

unsigned QRNRatingView::ratingForLocation(double x, double width, unsigned ratingScale) {
    // Clamped before the conversion: a negative (or NaN) double converted to unsigned is undefined.
    if (!(width > 0) || !(x > 0)) return 0;
    const double stars = std::ceil(x / width * ratingScale);
    if (!(stars < static_cast<double>(ratingScale))) return ratingScale;
    return static_cast<unsigned>(stars);
}

void QRNRatingView::setRating(unsigned rating) {
    rating_ = std::min(rating, ratingScale_);
    updateRating();
}

void QRNRatingView::setRatedImage(gfx::ImagePtr image) {
    ratedImage_ = std::move(image);
    updateRatedImages();
}

void QRNRatingView::setUnRatedImage(gfx::ImagePtr image) {
    unRatedImage_ = std::move(image);
    updateUnRatedImages();
}

void QRNRatingView::updateRatedImages() {
    for (unsigned i = 0; i < rating_ && i < ratingImageViews_.size(); ++i) {
        ratingImageViews_[i]->setImage(ratedImage_);
        ratingImageViews_[i]->sizeToFit();
    }
    setNeedsLayout();
}

void QRNRatingView::updateUnRatedImages() {
    for (unsigned i = rating_; i < ratingImageViews_.size(); ++i) {
        ratingImageViews_[i]->setImage(unRatedImage_);
        ratingImageViews_[i]->sizeToFit();
    }
    setNeedsLayout();
}

void QRNRatingView::updateRating() {
    for (unsigned i = 0; i < ratingImageViews_.size(); ++i)
        ratingImageViews_[i]->setImage(i < rating_ ? ratedImage_ : unRatedImage_);
    accessibilityValue_ = base::format(QRNLocalizedString("%lu star").c_str(), static_cast<unsigned long>(rating_));
}

void QRNRatingView::accessibilityIncrement() {
    if (rating_ < ratingScale_) setRating(rating_ + 1);
}

void QRNRatingView::accessibilityDecrement() {
    if (rating_ > 0) setRating(rating_ - 1);
}

void QRNRatingView::didTapOnRating(ui::TapGestureRecognizer& recognizer) {
    updateRatingForPoint(recognizer.locationInView(this));
}

void QRNRatingView::didPanOnRating(ui::PanGestureRecognizer& recognizer) {
    updateRatingForPoint(recognizer.locationInView(this));
}

void QRNRatingView::updateRatingForPoint(gfx::Point point) {
    setRating(ratingForLocation(point.x, bounds().size.width, ratingScale_));
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void QRNRatingView::layoutSubviews() {
    ui::Control::layoutSubviews();
    double x = 0;
    for (const auto& star : ratingImageViews_) {
        auto size = star->bounds().size;
        star->setFrame({x, 2.0, size.width, size.height});
        x += size.width + 4.0;
    }
}

gfx::Size QRNRatingView::sizeThatFits(gfx::Size) const {
    const gfx::Size star = ratedImage_ ? ratedImage_->size() : gfx::Size{};
    const double scale = ratingScale_;
    return {scale * star.width + 4 * scale - 4, star.height + 4.0};
}

// ---- rating row ----

std::shared_ptr<QRNRatingRowView> QRNRatingRowView::make() {
    auto row = std::make_shared<QRNRatingRowView>();
    row->setBackgroundColor(norvella_lightSteel());
    row->titleLabel_ =
        qrnFeedbackRowLabel("Rate this App", qrnFeedbackFont(true, 16), norvella_paleBlack(), row->backgroundColor());
    row->titleLabel_->sizeToFit();
    row->addSubview(row->titleLabel_);
    row->ratingView_ = QRNRatingView::make(5);
    row->ratingView_->setAccessibilityLabel(QRNLocalizedString("Rate App View"));
    row->ratingView_->setBackgroundColor(row->backgroundColor());
    row->ratingView_->setRatedImage(qrn_imageNamed("selectedStarImage"));
    row->ratingView_->setUnRatedImage(qrn_imageNamed("starImage"));
    row->ratingView_->sizeToFit();
    row->addSubview(row->ratingView_);
    return row;
}

void QRNRatingRowView::setStyle(int style) {
    if (style == style_) return;
    style_ = style;
    setNeedsLayout();
}

void QRNRatingRowView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (style_ == 0)
        layoutSubviewsHorizontally();
    else
        layoutSubviewsVertically();
}

void QRNRatingRowView::layoutSubviewsHorizontally() {
    const gfx::Size size = bounds().size;
    auto& rating = *ratingView_;
    qrn_setSize(rating, rating.sizeThatFits(size));
    qrn_setX(rating, size.width - edgeInsets_.right - qrn_width(rating));
    qrn_centerVerticallyInParent(rating);
    const double available = size.width - qrn_width(rating) - edgeInsets_.right - edgeInsets_.left;
    qrn_setSize(*titleLabel_, qrnFeedbackTextSize(*titleLabel_, {available, QRNFeedbackUnboundedHeight}));
    qrn_centerVerticallyInParent(*titleLabel_);
    qrn_setX(*titleLabel_, edgeInsets_.left);
}

void QRNRatingRowView::layoutSubviewsVertically() {
    const gfx::Size size = bounds().size;
    qrn_setSize(*titleLabel_, qrnFeedbackTextSize(*titleLabel_, size));
    qrn_centerHorizontallyInParent(*titleLabel_);
    qrn_setY(*titleLabel_, edgeInsets_.top);
    auto& rating = *ratingView_;
    qrn_setSize(rating, rating.sizeThatFits(size));
    qrn_setY(rating, qrn_bottomEdge(*titleLabel_));
    qrn_centerHorizontallyInParent(rating);
}

gfx::Size QRNRatingRowView::sizeThatFits(gfx::Size size) const {
    const auto& in = edgeInsets_;
    if (style_ != 0) {
        const gfx::Size title = titleLabel_->sizeThatFits(size);
        const gfx::Size rating = ratingView_->sizeThatFits(size);
        return {std::trunc(std::max(title.width, rating.width) + in.left + in.right),
                std::trunc(rating.height + title.height + in.top + in.bottom)};
    }
    const double width = std::trunc(size.width - qrn_width(*ratingView_) - in.left - in.right - 30.0);
    const gfx::Size title = qrnFeedbackTextSize(*titleLabel_, {width, QRNFeedbackUnboundedHeight});
    const gfx::Size rating = ratingView_->sizeThatFits(size);
    return {rating.width + title.width + in.left + in.right,
            std::max(title.height, rating.height) + in.top + in.bottom};
}

// ---- include-screenshot row ----

void QRNIncludedScreenShotImageView::setImage(gfx::ImagePtr image) {
    ui::ImageView::setImage(std::move(image));
    if (auto row = superview()) row->setNeedsLayout();
}

std::shared_ptr<QRNIncludeScreenShotRowView> QRNIncludeScreenShotRowView::make() {
    auto row = std::make_shared<QRNIncludeScreenShotRowView>();
    row->setBackgroundColor(norvella_lightSteel());
    auto theme = QRNThemeManager::currentTheme();

    row->imageView_ = std::make_shared<QRNIncludedScreenShotImageView>();
    qrn_configureAccessibilityLabel(*row->imageView_, QRNLocalizedString("Included Screenshot View"),
                                    QRNLocalizedString("Tap here to show it on full screen."));
    row->imageView_->setIsAccessibilityElement(true);
    if (theme) theme->themeScreenShotThumbnailView(*row->imageView_);
    row->addSubview(row->imageView_);

    row->titleLabel_ = qrnFeedbackRowLabel("Include screenshot", qrnFeedbackFont(true, 16), norvella_paleBlack(),
                                           row->backgroundColor());
    row->addSubview(row->titleLabel_);
    row->horizontalSeparatorView_ = QRNViewFactory::horizontalSeparator();
    row->addSubview(row->horizontalSeparatorView_);
    row->descriptionLabel_ = qrnFeedbackRowLabel("Send screenshot of the last page that you were on.",
                                                 qrnFeedbackFont(false, 14), norvella_steel(), row->backgroundColor());
    row->addSubview(row->descriptionLabel_);

    row->switch_ = ui::Switch::make();
    row->switch_->setAccessibilityLabel(QRNLocalizedString("Include or exclude screenshot"));
    if (theme) row->switch_->setOnTintColor(theme->feedbackMainColor());
    row->switch_->sizeToFit();
    row->addSubview(row->switch_);
    return row;
}

gfx::Size QRNIncludeScreenShotRowView::calculateTitleSize() const {
    const double width = qrn_width(*this) - edgeInsets_.right - edgeInsets_.left - qrn_width(*switch_);
    return qrnFeedbackTextSize(*titleLabel_, {width, QRNFeedbackUnboundedHeight});
}

gfx::Size QRNIncludeScreenShotRowView::calculateScreenshotSize() const {
    const auto& image = imageView_->image();
    const gfx::Size size = image ? image->size() : gfx::Size{};
    if (size.width == 0 || size.height == 0) return {};
    const double aspect = size.width / size.height;
    const double height = qrn_height(*this) - qrn_bottomEdge(*horizontalSeparatorView_) - 2 * edgeInsets_.bottom;
    const float maximal =
        std::round(static_cast<float>((qrn_width(*this) - edgeInsets_.left - edgeInsets_.right) * 0.5));
    const float width = std::round(static_cast<float>(aspect * height));
    if (width > maximal) return {maximal, std::round(static_cast<float>(maximal / aspect))};
    return {width, height};
}

gfx::Size QRNIncludeScreenShotRowView::calculateDescriptionSize() const {
    const double width = qrn_width(*this) - qrn_rightEdge(*imageView_) - edgeInsets_.left - edgeInsets_.right;
    return qrnFeedbackTextSize(*descriptionLabel_, {width, QRNFeedbackUnboundedHeight});
}

void QRNIncludeScreenShotRowView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double width = qrn_width(*this);
    auto& toggle = *switch_;
    qrn_setOrigin(toggle, {width - edgeInsets_.right - qrn_width(toggle), edgeInsets_.top});

    qrn_setSize(*titleLabel_, calculateTitleSize());
    qrn_setX(*titleLabel_, edgeInsets_.left);
    qrn_centerVerticallyWithView(*titleLabel_, toggle);

    auto& line = *horizontalSeparatorView_;
    qrn_setSize(line, {width, qrn_height(line)});
    qrn_setOrigin(line, {0, qrn_bottomEdge(toggle) + qrn_y(toggle)});

    qrn_setSize(*imageView_, calculateScreenshotSize());
    qrn_setOrigin(*imageView_, {edgeInsets_.left, qrn_bottomEdge(line) + edgeInsets_.bottom});

    qrn_setSize(*descriptionLabel_, calculateDescriptionSize());
    qrn_setX(*descriptionLabel_, qrn_rightEdge(*imageView_) + edgeInsets_.left);
    qrn_centerVerticallyWithView(*descriptionLabel_, *imageView_);
}

gfx::Size QRNIncludeScreenShotRowView::sizeThatFits(gfx::Size size) const {
    const auto& in = edgeInsets_;
    return {size.width, in.top + qrn_height(*switch_) + in.top + qrn_height(*horizontalSeparatorView_) + in.bottom +
                            73.0 + in.bottom};
}

// ---- the whole view ----

std::shared_ptr<QRNGiveFeedbackView> QRNGiveFeedbackView::make(std::shared_ptr<QRNViewLayout> layout) {
    auto view = std::make_shared<QRNGiveFeedbackView>();
    view->addParts();
    view->setLayout(std::move(layout));
    return view;
}

void QRNGiveFeedbackView::addParts() {
    setClipsToBounds(true);
    setBackgroundColor(norvella_white());
    setAccessibilityLabel(QRNLocalizedString("Give Feedback View"));
    descriptionContainerView_ = QRNDescriptionContainerView::make();
    addSubview(descriptionContainerView_);
    ratingRowView_ = QRNRatingRowView::make();
    ratingRowView_->sizeToFit();
    addSubview(ratingRowView_);
    includeRowView_ = QRNIncludeScreenShotRowView::make();
    includeRowView_->sizeToFit();
    addSubview(includeRowView_);
    firstSeparatorView_ = QRNViewFactory::horizontalSeparatorWithColor(norvella_mediumSteel());
    addSubview(firstSeparatorView_);
    horizontalSeparatorView_ = QRNViewFactory::horizontalSeparatorWithColor(norvella_mediumSteel());
    addSubview(horizontalSeparatorView_);
    verticalSeparatorView_ = QRNViewFactory::verticalSeparatorWithColor(norvella_mediumSteel());
    addSubview(verticalSeparatorView_);
}

void QRNGiveFeedbackView::setLayout(std::shared_ptr<QRNViewLayout> layout) {
    layout_ = std::move(layout);
    if (layout_) layout_->configureView(*this);
    setNeedsLayout();
}

const std::shared_ptr<ui::TextView>& QRNGiveFeedbackView::descriptionTextView() const {
    return descriptionContainerView_->descriptionTextView();
}
const std::shared_ptr<QRNRatingView>& QRNGiveFeedbackView::ratingView() const { return ratingRowView_->ratingView(); }
const std::shared_ptr<QRNIncludedScreenShotImageView>& QRNGiveFeedbackView::includedScreenShotImageView() const {
    return includeRowView_->includedScreenShotImageView();
}
const std::shared_ptr<ui::Switch>& QRNGiveFeedbackView::includeScreenShotSwitch() const {
    return includeRowView_->includeScreenShotSwitch();
}
std::string QRNGiveFeedbackView::descriptionText() const { return descriptionContainerView_->descriptionText(); }
void QRNGiveFeedbackView::setDescriptionText(const std::optional<std::string>& text) {
    descriptionContainerView_->setDescriptionText(text);
}
void QRNGiveFeedbackView::setDescriptionActive(bool active) { descriptionContainerView_->setDescriptionActive(active); }

void QRNGiveFeedbackView::setContainerBottomMargin(double margin) {
    containerBottomMargin_ = margin;
    setNeedsLayout();
    layoutIfNeeded();
}

void QRNGiveFeedbackView::makeSpaceForKeyboardWithHeight(double height) {
    keyboardHeight_ = height;
    setNeedsLayout();
}

void QRNGiveFeedbackView::updateSpaceForKeyboardWithHeight(double height) {
    keyboardHeight_ = height;
    setNeedsLayout();
}

void QRNGiveFeedbackView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (layout_) layout_->layoutSubviews();
}

}  // namespace qrn
