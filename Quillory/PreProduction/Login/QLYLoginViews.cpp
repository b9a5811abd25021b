/*
 * Builds, lays out and paints the credentials login screen and the version strip of the users
 * list. The make() factories first create a view under shared ownership and only then add its
 * subviews. The outer login view wraps the content view in the logo bar container and passes the
 * controller's calls on to it. Layout works from the bounds, with the fields stacked from the top
 * and the buttons placed from the foot, while drawing paints the background beneath those
 * subviews. Colours and button images come from the current theme when there is one.
 */
#include "Quillory/PreProduction/Login/QLYLoginViews.h"

#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Users/QLYUsersTableViews.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/PreProduction/Views/QLYViewFactory.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace qly {

namespace {

constexpr double LoginButtonHeight = 40;
const gfx::Color LoginTextGrey = gfx::Color::withWhite(0.25);

// Halves go away from zero, so 56.5 becomes 57, where std::trunc in the same layout gives 56.
double nearest(double value) { return std::round(value); }
// Cut toward zero, and 0 for a negative value.
double utrunc(double value) { return value < 0 ? 0 : std::trunc(value); }

// The label's text on one line in its font; nothing without text.
gfx::Size naturalSizeOfLabel(const ui::Label& label) {
    // A label whose text is absent or empty measures zero, so its frame collapses instead of
    // keeping a line's height.
    auto text = label.text();
    if (!text || text->empty()) return {0, 0};
    return gfx::sizeOfText(*text, label.font());
}

// The grey version texts with their white relief.
void styleVersionLabel(ui::Label& label, const gfx::FontPtr& font) {
    label.setTextColor(LoginTextGrey);
    label.setBackgroundColor(gfx::Color::clearColor());
    label.setShadowColor(gfx::Color::whiteColor());
    label.setShadowOffset({0, 1});
    label.setFont(font);
}

// setupTextField: what both login fields share.
void setupLoginTextField(ui::TextField& field) {
    field.setBackgroundColor(gfx::Color::clearColor());
    field.setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    field.setReturnKeyType(ui::ReturnKeyType::Go);
    field.setAdjustsFontSizeToFitWidth(true);
    field.setAutocorrectionType(ui::TextAutocorrectionType::No);
    field.setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    // The return key stays disabled while the field is empty, so Go or Next cannot be pressed
    // without text.
    field.setEnablesReturnKeyAutomatically(true);
    // Hidden entry is the shared default; the e-mail field turns it off again after this helper
    // has run.
    field.setSecureTextEntry(true);
    field.setBorderStyle(ui::TextBorderStyle::None);
    field.setFont(gfx::Font::systemFont(16));
}

// The title doubles as the accessibility label, so a caller gives the wording only once.
std::shared_ptr<ui::Button> loginScreenButton(const std::string& title) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setAccessibilityLabel(title);
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::systemFont(20));
    // Side by side in landscape the buttons are narrower than "Anonymous Login" at 20 points.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // The title may shrink from 20 points to 12 (20 * 0.6) before it is cut.
    button->titleLabel()->setMinimumScaleFactor(0.6);
    button->setTitleEdgeInsets({0, 8, 0, 8});
    // The theme is read once, while the button is built, so a later theme change does not reach an
    // existing button. Without a theme no background image is set.
    if (auto theme = QLYThemeManager::currentTheme())
        button->setBackgroundImage(theme->buttonImage(), ui::ControlStateNormal);
    return button;
}

}  // namespace

// Callers may ask for this as often as they like: the flag lets the first call register, and a
// concurrent call waits until that is done. The registered factories go through make(), because
// the constructors need the private key type.
void QLYRegisterLoginViewClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        base::ClassRegistry::shared().registerClass("QLYDefaultLoginView", [] { return QLYDefaultLoginView::make(); });
        base::ClassRegistry::shared().registerClass("QLYDefaultUsersTableView",
                                                    [] { return QLYDefaultUsersTableView::make(); });
    });
}

// The bar gets one item, the factory's navigation item, and the content becomes the container's
// child, so callers add only the container to their view.
std::shared_ptr<QLYNavigationBarContainerView> QLYLoginViewContainer(const ui::ViewPtr& content) {
    auto container = QLYNavigationBarContainerView::make(content, false);
    container->navigationBar()->setItems({QLYViewFactory::navigationItem()});
    return container;
}

// The text starts 5 points in and leaves 25 free at the right, where the clear button appears
// while editing. For a 262 point field it runs from 5 to 237.
gfx::Rect QLYTextField::textRectForBounds(const gfx::Rect& bounds) const {
    return {bounds.origin.x + 5, bounds.origin.y, bounds.size.width - 30, bounds.size.height};
}

// Using the same rectangle while editing keeps the text from jumping when the field gains focus.
gfx::Rect QLYTextField::editingRectForBounds(const gfx::Rect& bounds) const { return textRectForBounds(bounds); }

void QLYTextField::drawRect(const gfx::Rect& rect) {
    // The frame goes under the text: the theme's frame image is filled inside.
    auto frame = QLYImageFactory::imageNamed("loginTextFieldFrame");
    auto context = gfx::currentContext();
    // Without the image or a context the frame is left out and the field still draws its text.
    if (frame && context) context->drawImage(*frame, bounds());
    ui::TextField::drawRect(rect);
}

// build() cannot move into the constructor: adding subviews needs a view that a shared_ptr already
// owns. The private key lets make_shared reach the public constructor while keeping other code
// from calling it.
std::shared_ptr<QLYDefaultLoginContentView> QLYDefaultLoginContentView::make() {
    auto view = std::make_shared<QLYDefaultLoginContentView>(Private{});
    view->build();
    return view;
}

void QLYDefaultLoginContentView::build() {
    messageLabel_ = std::make_shared<ui::Label>();
    messageLabel_->setFont(gfx::Font::systemFont(14));
    messageLabel_->setContentMode(ui::ContentMode::TopLeft);
    messageLabel_->setTextColor(gfx::Color::darkGrayColor());
    // Zero means no limit on lines, so the message wraps and layoutSubviews has to measure its
    // height.
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText("Please provide your Quillory or Rovik credentials:");
    addSubview(messageLabel_);

    emailTextField_ = std::make_shared<QLYTextField>();
    emailTextField_->setTextColor(LoginTextGrey);
    setupLoginTextField(*emailTextField_);
    emailTextField_->setPlaceholder("Email");
    emailTextField_->setKeyboardType(ui::KeyboardType::EmailAddress);
    // This and the secure entry setting below undo what setupLoginTextField has just set, so both
    // must stay after that call. Next fits here because the password field follows.
    emailTextField_->setReturnKeyType(ui::ReturnKeyType::Next);
    emailTextField_->setSecureTextEntry(false);
    emailTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    addSubview(emailTextField_);

    passTextField_ = std::make_shared<QLYTextField>();
    passTextField_->setTextColor(LoginTextGrey);
    passTextField_->setPlaceholder("Password");
    passTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // The password field keeps the helper's values: hidden text and Go as its return key.
    setupLoginTextField(*passTextField_);
    addSubview(passTextField_);

    appVSText_ = std::make_shared<ui::Label>();
    // The value label has no text until setAppVSText, and until then layout gives it an empty
    // frame.
    styleVersionLabel(*appVSText_, gfx::Font::boldSystemFont(14));
    addSubview(appVSText_);
    appVS_ = std::make_shared<ui::Label>();
    appVS_->setText("App version:");
    styleVersionLabel(*appVS_, gfx::Font::systemFont(16));
    addSubview(appVS_);

    loginButton_ = loginScreenButton("Login");
    // Login starts disabled because both fields start empty; the controller enables it once both
    // have text. Anonymous Login needs no input and is left enabled.
    loginButton_->setEnabled(false);
    addSubview(loginButton_);
    anonymousLoginButton_ = loginScreenButton("Anonymous Login");
    addSubview(anonymousLoginButton_);

    // The observer is removed with the view, so the raw pointer never outlives it.
    orientationObserver_ = std::make_shared<base::Object>();
    // drawRect takes the gradient, card and rules from the bounds, so a rotation needs a fresh
    // drawing. A separate token object is registered as the observer, which gives the destructor
    // something to remove.
    base::NotificationCenter::defaultCenter().addObserver(
        orientationObserver_, [this](const base::Notification&) { setNeedsDisplay(); },
        ui::ApplicationDidChangeStatusBarOrientationNotification);
}

// The registered block holds a plain pointer to this view, so a notification after destruction
// would reach freed memory without this removal.
QLYDefaultLoginContentView::~QLYDefaultLoginContentView() {
    base::NotificationCenter::defaultCenter().removeObserver(orientationObserver_.get());
}

// The version's width and height also place the caption beside it, so a new text needs a new
// layout.
void QLYDefaultLoginContentView::setAppVSText(const std::string& text) {
    appVSText_->setText(text);
    setNeedsLayout();
}

// Each frame in the upper column starts from the one above, so the order of these assignments
// matters. With a message 34 high, the e-mail field starts at 60 + 34 + 8 = 102, the password
// field at 144 and the version line at 186.
void QLYDefaultLoginContentView::layoutSubviews() {
    QLYBasicView::layoutSubviews();
    double width = bounds().size.width;
    double height = bounds().size.height;
    double x0 = std::trunc((width - FieldWidth) / 2);
    // The unlimited height makes the label report what its text needs when wrapped at the field
    // width.
    double messageHeight = messageLabel_->sizeThatFits({FieldWidth, std::numeric_limits<double>::max()}).height;
    messageLabel_->setFrame({x0, 60, FieldWidth, messageHeight});
    emailTextField_->setFrame({x0, messageLabel_->frame().maxY() + 8, FieldWidth, 34});
    passTextField_->setFrame({x0, emailTextField_->frame().maxY() + 8, FieldWidth, 34});

    // The value is placed first, at a fixed offset, and the caption is then set 5 points to its
    // left. At width 320 the value starts at 20 + 105 = 125, so a caption 90 wide starts at 30.
    auto value = naturalSizeOfLabel(*appVSText_);
    appVSText_->setFrame(
        {std::trunc((width - 280) / 2) + 105, passTextField_->frame().maxY() + 8, value.width, value.height});
    auto caption = naturalSizeOfLabel(*appVS_);
    appVS_->setFrame({std::trunc(appVSText_->frame().minX() - caption.width - 5),
                      std::trunc(appVSText_->frame().minY() + (value.height - caption.height) / 2), caption.width,
                      caption.height});

    // The buttons are measured from the foot with a 20 point margin: at height 480 their lower row
    // starts at 420.
    double top = std::trunc(height - 20 - LoginButtonHeight);
    // In portrait the buttons are stacked, Anonymous Login at the foot and Login 10 points above
    // it: with the lower one at 420, Login starts at 370.
    if (QLYUtilities::isPortrait()) {
        double x = nearest((width - FieldWidth) / 2);
        anonymousLoginButton_->setFrame({x, top, FieldWidth, LoginButtonHeight});
        loginButton_->setFrame(
            {x, anonymousLoginButton_->frame().minY() - 10 - LoginButtonHeight, FieldWidth, LoginButtonHeight});
    } else {
        // The 50 is two side margins of 20 and a gap of 10. At width 480 each button is 215 wide,
        // Login from 20 to 235 and Anonymous Login from 245 to 460.
        double buttonWidth = nearest((width - 50) / 2);
        loginButton_->setFrame({20, top, buttonWidth, LoginButtonHeight});
        anonymousLoginButton_->setFrame({loginButton_->frame().maxX() + 10, top, buttonWidth, LoginButtonHeight});
    }
}

void QLYDefaultLoginContentView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    double width = bounds().size.width;
    double height = bounds().size.height;
    QLYUtilities::drawGradientFromPoint({0, 0}, {0, height},
                                        {gfx::Color::withWhite(0.98), gfx::Color::withWhite(0.78)});

    auto card = gfx::Path::roundedRect(bounds().insetBy(10, 10), 2);
    // The saved state confines the card's soft shadow and its fill colour to the card; otherwise
    // they would carry over to the title and rules.
    context->saveGState();
    context->setShadow({0, 0}, 2, gfx::Color::withWhite(0, 0.5));
    context->setFillColor(gfx::Color::withWhite(0.999));
    context->fill(card);
    context->restoreGState();
    context->setShadow({0, 0}, 1, std::nullopt);

    gfx::TextStyle title;
    title.font = gfx::Font::systemFont(24);
    auto theme = QLYThemeManager::currentTheme();
    title.color = theme ? theme->titleColor() : gfx::Color::blackColor();
    title.numberOfLines = 1;
    auto titleSize = context->drawText("Login", gfx::Point{20, 17}, title);

    // The rules follow the measured title height, so a taller font moves them down. A title 29
    // high, drawn from 17 to 46, puts the first rule at 49.
    double y = std::trunc(titleSize.height + 20);
    // Each pair is an offset and a grey level. Starting at 49 the lines fall on 49, 50 and 52, and
    // row 51 keeps the card's colour.
    const std::pair<double, double> rules[] = {{0, 0.898}, {1, 0.976}, {3, 0.961}};
    for (auto [offset, white] : rules) {
        context->setFillColor(gfx::Color::withWhite(white));
        context->fillRect({15, y + offset, width - 30, 1});
    }
}

// Either field may hold the keyboard, so both are asked to give it up before the touch goes on to
// the base class.
void QLYDefaultLoginContentView::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    emailTextField_->resignFirstResponder();
    passTextField_->resignFirstResponder();
    QLYBasicView::touchesBegan(touches, event);
}

// The content must be set before the view is handed out, since the interface methods use it
// without a null check.
std::shared_ptr<QLYDefaultLoginView> QLYDefaultLoginView::make() {
    auto view = std::make_shared<QLYDefaultLoginView>(Private{});
    view->loginContentView_ = QLYDefaultLoginContentView::make();
    view->containerView_ = QLYLoginViewContainer(view->loginContentView_);
    view->addSubview(view->containerView_);
    return view;
}

// Only the container is sized here; it places the bar and the content itself.
void QLYDefaultLoginView::layoutSubviews() {
    ui::View::layoutSubviews();
    containerView_->setFrame(bounds());
}

std::shared_ptr<QLYLoginAppVersionView> QLYLoginAppVersionView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<QLYLoginAppVersionView>(Private{}, frame);
    view->setBackgroundColor(gfx::Color::whiteColor());
    view->appVS = std::make_shared<ui::Label>();
    view->appVS->setText("App version:");
    styleVersionLabel(*view->appVS, gfx::Font::systemFont(14));
    view->addSubview(view->appVS);
    view->appVSText = std::make_shared<ui::Label>();
    styleVersionLabel(*view->appVSText, gfx::Font::boldSystemFont(14));
    view->addSubview(view->appVSText);
    auto error = std::make_shared<ui::Label>();
    error->setTextColor(gfx::Color(1, 0, 0, 1));
    error->setFont(gfx::Font::boldSystemFont(14));
    error->setTextAlignment(gfx::TextAlignment::Center);
    error->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    error->setNumberOfLines(0);
    error->setBackgroundColor(gfx::Color::clearColor());
    view->errorLabel = error;
    view->addSubview(error);
    return view;
}

namespace {

// An empty error measures zero, so it adds nothing to the strip's height and does not shift the
// version line.
gfx::Size errorTextSize(const ui::Label& errorLabel, double width) {
    auto text = errorLabel.text();
    if (!text || text->empty()) return {0, 0};
    gfx::TextStyle style;
    style.font = errorLabel.font();
    style.lineBreakMode = errorLabel.lineBreakMode();
    return gfx::boundingSizeOfText(*text, style, {width, 0});
}

}  // namespace

// An empty error gives 0 + 30, raised to 40; a text 34 high gives 64. The width less 10 must match
// the one in layoutSubviews, or the text would wrap differently from what was measured.
double QLYLoginAppVersionView::returnSelfHeightForErrorText(const ui::Label& errorLabel, double screenWidth) {
    return std::max(40.0, errorTextSize(errorLabel, screenWidth - 10).height + 20 + 10);
}

void QLYLoginAppVersionView::layoutSubviews() {
    ui::View::layoutSubviews();
    double width = bounds().size.width;
    double height = bounds().size.height;
    auto caption = naturalSizeOfLabel(*appVS);
    auto value = naturalSizeOfLabel(*appVSText);
    auto error = errorTextSize(*errorLabel, width - 10);
    // A blank's width between "App version:" and the version, as the login screen shows them.
    constexpr double gap = 4;
    // Caption, gap and value are centred as one line: at width 320 with texts 85 and 31 wide, the
    // caption starts at 100 and the value at 189. When the line is too wide, utrunc pins it to the
    // left edge instead of a negative position.
    appVS->setFrame({utrunc((width - caption.width - gap - value.width) / 2),
                     utrunc((height - caption.height - error.height) / 2), caption.width, caption.height});
    appVSText->setFrame({appVS->frame().maxX() + gap, appVS->frame().minY(), value.width, value.height});
    errorLabel->setFrame({utrunc((width - error.width) / 2), utrunc(appVS->frame().maxY()), error.width, error.height});
}

void QLYLoginAppVersionView::drawRect(const gfx::Rect& rect) {
    if (auto context = gfx::currentContext())
        drawGlossAndGradient(*context, rect, gfx::Color::withWhite(0.95), gfx::Color::withWhite(0.90));
}

// The gloss goes on second because it is translucent and tints what lies beneath. It fades from 35
// to 10 percent white and stops at the middle, so a 40 point strip shows an edge at 20.
void QLYLoginAppVersionView::drawGlossAndGradient(gfx::Context& context, const gfx::Rect& box, gfx::Color from,
                                                  gfx::Color to) {
    drawLinearGradient(context, box, from, to);
    gfx::Rect top{box.origin.x, box.origin.y, box.size.width, box.size.height / 2};
    drawLinearGradient(context, top, gfx::Color::withWhite(1, 0.35), gfx::Color::withWhite(1, 0.1));
}

void QLYLoginAppVersionView::drawLinearGradient(gfx::Context& context, const gfx::Rect& rect, gfx::Color from,
                                                gfx::Color to) {
    // Clipping can only narrow the drawing area, so without the restore later drawing would stay
    // confined to this rectangle.
    context.saveGState();
    context.clipToRect(rect);
    context.drawLinearGradient({{from, to}, {0, 1}}, {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()});
    context.restoreGState();
}

}  // namespace qly
