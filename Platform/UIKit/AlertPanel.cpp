/*
 * Builds, measures and draws the shared panel, and keeps the objects that show one alive. build
 * makes labels only for texts that aren't empty and a button for every spec, in the order given;
 * later code tests the label pointers to know which texts exist. textHeight is the common measure:
 * sizeThatFits adds the button rows to it and layoutSubviews starts the buttons at it, so the two
 * agree. Button frames set by the layout then decide where drawRect puts the separators.
 */
#include "Platform/UIKit/AlertPanel.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double Padding = 16;
constexpr double TextGap = 4;
const gfx::Color PanelColor = gfx::Color::withWhite(0.97);
const gfx::Color SeparatorColor = gfx::Color::withWhite(0.8);
const gfx::Color DestructiveColor = gfx::Color(1, 0.23, 0.19);
}  // namespace

// The height is 0 until the owner asks sizeThatFits and sets a frame.
AlertPanel::AlertPanel(Private, Kind kind, double width) : View(gfx::Rect(0, 0, width, 0)), kind_(kind) {}

std::shared_ptr<AlertPanel> AlertPanel::make(Kind kind, std::optional<std::string> title,
                                             std::optional<std::string> message, std::vector<AlertButtonSpec> buttons,
                                             double width) {
    auto panel = std::make_shared<AlertPanel>(Private{}, kind, width);
    panel->build(std::move(title), std::move(message), std::move(buttons));
    return panel;
}

void AlertPanel::build(std::optional<std::string> title, std::optional<std::string> message,
                       std::vector<AlertButtonSpec> buttons) {
    Kind kind = kind_;
    setBackgroundColor(PanelColor);
    layer()->setCornerRadius(kind == Kind::Alert ? 12 : 10);
    // Keeps the buttons, which reach the panel's edges, inside the rounded corners.
    setClipsToBounds(true);
    if (title && !title->empty()) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setText(*title);
        // As on the device, a label is found by its text.
        titleLabel_->setAccessibilityLabel(*title);
        titleLabel_->setFont(kind == Kind::Alert ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(13));
        titleLabel_->setTextColor(kind == Kind::Alert ? gfx::Color::blackColor() : gfx::Color::grayColor());
        titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
        // Zero means no limit on lines, so long text wraps and the panel grows instead of cutting
        // it off.
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        titleLabel_->setBackgroundColor(std::nullopt);
        addSubview(titleLabel_);
    }
    if (message && !message->empty()) {
        messageLabel_ = std::make_shared<Label>();
        messageLabel_->setText(*message);
        messageLabel_->setAccessibilityLabel(*message);
        messageLabel_->setFont(gfx::Font::systemFont(13));
        messageLabel_->setTextAlignment(gfx::TextAlignment::Center);
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        messageLabel_->setBackgroundColor(std::nullopt);
        addSubview(messageLabel_);
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto button = Button::buttonWithType(ButtonType::System);
        button->setTitle(buttons[i].title, ControlStateNormal);
        bool bold = buttons[i].role == AlertButtonRole::Cancel;
        button->titleLabel()->setFont(bold ? gfx::Font::boldSystemFont(17)
                                           : gfx::Font::systemFont(kind == Kind::Alert ? 17 : 20));
        if (buttons[i].role == AlertButtonRole::Destructive)
            button->setTitleColor(DestructiveColor, ControlStateNormal);
        button->setAccessibilityLabel(buttons[i].title);
        // The panel is the button's owner and outlives it in the tree.
        button->addTarget(
            nullptr,
            [this, i](Control&, const Event*) {
                if (handler_) {
                    // The handler may take the panel away or replace handler_ while it runs.
                    // Holding the panel and calling a copy keeps both alive until it returns.
                    auto keep = shared_from_this();
                    auto handler = handler_;
                    handler(i);
                }
            },
            ControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
}

std::shared_ptr<Window> AlertPanel::makeOverlayWindow(bool dimmed) {
    auto window = std::make_shared<Window>(Screen::mainScreen()->bounds());
    window->setWindowLevel(WindowLevelAlert);
    window->setBackgroundColor(dimmed ? std::optional<gfx::Color>(gfx::Color::withWhite(0, 0.4))
                                      : gfx::Color::clearColor());
    window->setOpaque(false);
    return window;
}

namespace {
// Strong references, made on first use. An entry left here keeps its object alive for the rest of
// the program, so every keepWhileShown needs a matching letGo.
std::vector<base::ObjectPtr>& shownOverlays() {
    static std::vector<base::ObjectPtr> shown;
    return shown;
}
}  // namespace

void AlertPanel::keepWhileShown(const base::ObjectPtr& shown) { shownOverlays().push_back(shown); }

// Removes every entry for the object, and does nothing if there is none.
void AlertPanel::letGo(const base::ObjectPtr& shown) { std::erase(shownOverlays(), shown); }

// Two buttons of a sheet still stack; only an alert pairs them.
bool AlertPanel::sideBySide() const { return kind_ == Kind::Alert && buttons_.size() == 2; }

// The height of the text block with padding above and below, or 0 without texts, so that the
// buttons start at the very top. A title of 20 and a message of 32 give 20 + 4 + 32 + 2 * 16 = 88.
double AlertPanel::textHeight(double width) const {
    double inner = width - 2 * Padding;
    double height = 0;
    if (titleLabel_) height += titleLabel_->sizeThatFits({inner, 1e6}).height;
    if (messageLabel_) height += (titleLabel_ ? TextGap : 0) + messageLabel_->sizeThatFits({inner, 1e6}).height;
    return height > 0 ? height + 2 * Padding : 0;
}

gfx::Size AlertPanel::sizeThatFits(gfx::Size size) const {
    // With 88 of text, two alert buttons make 88 + 44 = 132 and three make 88 + 132 = 220.
    double rows = sideBySide() ? 1 : static_cast<double>(buttons_.size());
    return {size.width, textHeight(size.width) + rows * ButtonHeight};
}

void AlertPanel::layoutSubviews() {
    // The separators are drawn from the button frames, so moving the buttons calls for a redraw.
    setNeedsDisplay();
    gfx::Rect b = bounds();
    double inner = b.size.width - 2 * Padding;
    double y = Padding;
    if (titleLabel_) {
        double h = titleLabel_->sizeThatFits({inner, 1e6}).height;
        titleLabel_->setFrame(gfx::Rect(Padding, y, inner, h));
        y += h + TextGap;
    }
    if (messageLabel_) {
        double h = messageLabel_->sizeThatFits({inner, 1e6}).height;
        messageLabel_->setFrame(gfx::Rect(Padding, y, inner, h));
    }
    // Taken from textHeight and not from y, which has no bottom padding and may carry a gap with
    // no message after it.
    double top = textHeight(b.size.width);
    if (sideBySide()) {
        double half = b.size.width / 2;
        buttons_[0]->setFrame(gfx::Rect(0, top, half, ButtonHeight));
        buttons_[1]->setFrame(gfx::Rect(half, top, b.size.width - half, ButtonHeight));
        return;
    }
    for (auto& button : buttons_) {
        button->setFrame(gfx::Rect(0, top, b.size.width, ButtonHeight));
        top += ButtonHeight;
    }
}

void AlertPanel::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    // One device pixel: 0.5 points at scale 2. The max keeps a scale below 1 from thickening the
    // line.
    double hairline = 1.0 / std::max(1.0, context->scale());
    context->setFillColor(SeparatorColor);
    for (auto& button : buttons_) {
        gfx::Rect f = button->frame();
        // A button at the very top gets no line above it, and only the right one of a pair has a
        // line on its left.
        if (f.minY() > 0) context->fillRect(gfx::Rect(f.minX(), f.minY(), f.size.width, hairline));
        if (f.minX() > 0) context->fillRect(gfx::Rect(f.minX(), f.minY(), hairline, f.size.height));
    }
}

}  // namespace ui
