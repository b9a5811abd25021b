/*
 * Builds the pieces of the login form in static make() functions and arranges their inner views in
 * layoutSubviews. Each make() creates the object first and fills its member pointers afterwards,
 * which is why the colour setters of the row and the divider test theirs before use. Setters that
 * change an image or text refit the inner view and ask for a new layout pass, which works from the
 * current sizes. Fonts, the box's border colour and the divider's text colour come from the
 * current theme and are left at their defaults when there is none.
 */
#include "Norvella/UI/Presentation/CredentialsLogin/QRNLoginCredentialsView.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIImage+QRNImageFactoryAdditions.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"

#include <cmath>

namespace qrn {

std::shared_ptr<QRNLoginCredentialsRowView> QRNLoginCredentialsRowView::make(const gfx::Rect& frame) {
    auto row = std::make_shared<QRNLoginCredentialsRowView>(Private{}, frame);
    row->imageView_ = std::make_shared<ui::ImageView>();
    row->addSubview(row->imageView_);
    auto field = std::make_shared<ui::TextField>();
    setQrnTintColor(*field, norvella_blue());
    field->setTextColor(norvella_darkGrey());
    field->setBackgroundColor(norvella_transparent());
    field->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    field->setAdjustsFontSizeToFitWidth(true);
    field->setEnablesReturnKeyAutomatically(true);
    // Capitalisation and correction would both alter an address or a password while it is being
    // typed.
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    field->setAutocorrectionType(ui::TextAutocorrectionType::No);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setBorderStyle(ui::TextBorderStyle::None);
    if (auto theme = QRNThemeManager::currentTheme()) field->setFont(theme->hintBoldFontWithSize(14));
    // Fitted after the font is set, because layoutSubviews takes the field's height from these
    // bounds and only computes its width and position.
    field->sizeToFit();
    row->textField_ = field;
    row->addSubview(field);
    return row;
}

std::shared_ptr<QRNLoginCredentialsRowView> QRNLoginCredentialsRowView::credentialsRowViewWithType(int type) {
    auto row = make();
    if (type == QRNLoginCredentialsRowEmail)
        setupRowViewForEmailInput(*row);
    else if (type == QRNLoginCredentialsRowPassword)
        setupRowViewForPasswordInput(*row);
    return row;
}

// Sets only what differs from the common field built in make(), so the row passed in must already
// have its image view and text field.
void QRNLoginCredentialsRowView::setupRowViewForEmailInput(QRNLoginCredentialsRowView& row) {
    row.setImage(qrn_imageNamed("loginIconImage"));
    auto& field = *row.textField();
    field.setPlaceholder(QRNLocalizedString("E-mail"));
    field.setKeyboardType(ui::KeyboardType::EmailAddress);
    field.setReturnKeyType(ui::ReturnKeyType::Next);
    qrn_configureAccessibilityLabel(row, QRNLocalizedString("Email Field"), QRNLocalizedString("Tap your email here"));
}

void QRNLoginCredentialsRowView::setupRowViewForPasswordInput(QRNLoginCredentialsRowView& row) {
    row.setImage(qrn_imageNamed("passwordIconImage"));
    auto& field = *row.textField();
    field.setPlaceholder(QRNLocalizedString("Password"));
    qrn_configureAccessibilityLabel(field, QRNLocalizedString("Password Field"),
                                    QRNLocalizedString("Tap your password here"));
    field.setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field.setReturnKeyType(ui::ReturnKeyType::Done);
    field.setSecureTextEntry(true);
}

// The icon's fitted width decides where the text field starts, so a new image moves the field as
// well and needs a layout pass.
void QRNLoginCredentialsRowView::setImage(gfx::ImagePtr image) {
    imageView_->setImage(std::move(image));
    imageView_->sizeToFit();
    setNeedsLayout();
}

// The field paints its own background, so it has to follow the row's colour. The pointer is empty
// until make() has stored the field.
void QRNLoginCredentialsRowView::setBackgroundColor(std::optional<gfx::Color> color) {
    ui::View::setBackgroundColor(color);
    if (textField_) textField_->setBackgroundColor(color);
}

// Places icon and field from left to right with 12 points before, between and after them, both
// centred vertically on whole points. In a row 300 wide with an icon 18 wide the field starts at
// 12 + 18 + 12 = 42 and is 300 - 42 - 12 = 246 wide.
void QRNLoginCredentialsRowView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto size = bounds().size;
    auto icon = imageView_->bounds().size;
    imageView_->setFrame({12, std::trunc(size.height / 2 - icon.height / 2), icon.width, icon.height});
    double x = imageView_->frame().maxX() + 12;
    double fieldHeight = textField_->bounds().size.height;
    textField_->setFrame(
        {x, std::trunc(size.height / 2 - fieldHeight / 2), std::trunc(size.width - x - 12), fieldHeight});
}

std::shared_ptr<QRNLoginCredentialsView> QRNLoginCredentialsView::make(const gfx::Rect& frame) {
    auto box = std::make_shared<QRNLoginCredentialsView>(Private{}, frame);
    box->setBackgroundColor(norvella_white());
    if (auto theme = QRNThemeManager::currentTheme()) box->layer()->setBorderColor(theme->separatorColor());
    // On a screen with two pixels to the point, half a point draws a line exactly one pixel thick.
    box->layer()->setBorderWidth(QRNIsRetina() ? 0.5 : 1.0);
    box->layer()->setCornerRadius(2.0);
    box->setClipsToBounds(true);
    box->loginRowView_ = QRNLoginCredentialsRowView::credentialsRowViewWithType(QRNLoginCredentialsRowEmail);
    // The rows take over the box's colour once, while it is being built. A later change of the
    // box's background does not reach them, since the box does not override the setter.
    box->loginRowView_->setBackgroundColor(box->backgroundColor());
    box->addSubview(box->loginRowView_);
    box->separatorView_ = QRNViewFactory::horizontalSeparator();
    box->addSubview(box->separatorView_);
    box->passwordRowView_ = QRNLoginCredentialsRowView::credentialsRowViewWithType(QRNLoginCredentialsRowPassword);
    box->passwordRowView_->setBackgroundColor(box->backgroundColor());
    box->addSubview(box->passwordRowView_);
    return box;
}

gfx::Size QRNLoginCredentialsView::sizeThatFits(gfx::Size size) const { return {size.width, FittedHeight}; }

// Gives both rows the same whole-point height, with the separator directly between them. At the
// fitted height of 91 and a separator of 0.5 each row gets trunc(45.5 - 0.5) = 45, which ends the
// password row at 90.5; the rest stays empty at the bottom.
void QRNLoginCredentialsView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto size = bounds().size;
    double separator = separatorView_->bounds().size.height;
    double row = std::trunc(size.height / 2 - separator);
    loginRowView_->setFrame({0, 0, size.width, row});
    separatorView_->setFrame({0, loginRowView_->frame().maxY(), size.width, separator});
    passwordRowView_->setFrame({0, separatorView_->frame().maxY(), size.width, row});
}

std::shared_ptr<QRNLabelWithSeparatorsView> QRNLabelWithSeparatorsView::make(const gfx::Rect& frame) {
    auto divider = std::make_shared<QRNLabelWithSeparatorsView>(Private{}, frame);
    divider->leftSeparator_ = QRNViewFactory::horizontalSeparator();
    divider->addSubview(divider->leftSeparator_);
    divider->label_ = std::make_shared<ui::Label>();
    if (auto theme = QRNThemeManager::currentTheme()) {
        divider->label_->setFont(theme->hintRegularFontWithSize(10));
        divider->label_->setTextColor(theme->separatorColor());
    }
    divider->addSubview(divider->label_);
    divider->rightSeparator_ = QRNViewFactory::horizontalSeparator();
    divider->addSubview(divider->rightSeparator_);
    return divider;
}

// Only the fit and the layout request happen here. The lines on both sides get their new length in
// layoutSubviews, as it depends on the text's width.
void QRNLabelWithSeparatorsView::setText(std::optional<std::string> text) {
    label_->setText(std::move(text));
    label_->sizeToFit();
    setNeedsLayout();
}

void QRNLabelWithSeparatorsView::setBackgroundColor(std::optional<gfx::Color> color) {
    ui::View::setBackgroundColor(color);
    if (label_) label_->setBackgroundColor(color);
}

// Measured on a fixed sample instead of the label's own text, so the height stays that of one line
// even while no text is set.
gfx::Size QRNLabelWithSeparatorsView::sizeThatFits(gfx::Size size) const {
    return {size.width, qrn_sizeWithFont("SampleText", label_->font()).height};
}

// Centres the text and lets the two lines fill what is left, 5 points away from it. With a width
// of 300 and a text 20 wide the label starts at 140, the left line is 135 long, and the right one
// runs from 165 to 300. Without text the label has no width and a gap of 10 points remains between
// the lines.
void QRNLabelWithSeparatorsView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto size = bounds().size;
    auto text = qrn_sizeWithFont(label_->text().value_or(""), label_->font());
    double separator = leftSeparator_->bounds().size.height;
    label_->setFrame({std::trunc(size.width / 2 - text.width / 2), 0, text.width, text.height});
    double side = std::trunc(label_->frame().minX()) - 5;
    double y = std::trunc(size.height / 2 - separator / 2);
    leftSeparator_->setFrame({0, y, side, separator});
    rightSeparator_->setFrame({label_->frame().maxX() + 5, y, side, separator});
}

}  // namespace qrn
