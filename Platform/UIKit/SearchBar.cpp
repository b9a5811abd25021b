/*
 * Combines a text field and a segmented scope control into one bar. Editing events from the field,
 * and its return key by way of a small delegate object, become the bar's own events. They all pass
 * through notify, which tells the bar's delegate first and then the controller handler.
 */
#include "Platform/UIKit/SearchBar.h"

namespace ui {

namespace {

// The field's return key is the bar's search button.
class FieldListener : public TextFieldDelegate {
public:
    explicit FieldListener(std::function<void()> search) : search_(std::move(search)) {}
    bool textFieldShouldReturn(TextField&) override {
        search_();
        return false;
    }

private:
    std::function<void()> search_;
};

}  // namespace

SearchBar::SearchBar(Private, const gfx::Rect& frame) : View(frame) { setBackgroundColor(gfx::Color::withWhite(0.79)); }

std::shared_ptr<SearchBar> SearchBar::make(const gfx::Rect& frame) {
    auto bar = std::make_shared<SearchBar>(Private{}, frame);
    // Runs after make_shared because build takes a weak pointer to the bar, which needs a shared
    // owner.
    bar->build();
    return bar;
}

void SearchBar::build() {
    field_ = std::make_shared<TextField>(gfx::Rect(8, 8, 304, 28));
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setBackgroundColor(gfx::Color::whiteColor());
    field_->setPlaceholder("Search");
    addSubview(field_);
    // The bar owns the field, so strong captures in the field's handlers would keep the bar alive
    // for good.
    auto weak = weakAs<SearchBar>();
    auto on = [weak](Event e) {
        return [weak, e](Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->notify(e);
        };
    };
    field_->addTarget(nullptr, on(Event::Began), ControlEventEditingDidBegin);
    field_->addTarget(nullptr, on(Event::Changed), ControlEventEditingChanged);
    field_->addTarget(nullptr, on(Event::Ended), ControlEventEditingDidEnd);
    fieldDelegate_ = std::make_shared<FieldListener>([weak] {
        if (auto self = weak.lock()) self->notify(Event::Search);
    });
    field_->setDelegate(fieldDelegate_);
    scopeBar_ = std::make_shared<SegmentedControl>();
    scopeBar_->setHidden(true);
    addSubview(scopeBar_);
}

void SearchBar::notify(Event event) {
    // Keeps the bar alive when the delegate drops the last other reference, since
    // controllerHandler_ is read after that call.
    auto keep = shared_from_this();
    if (auto d = delegate()) {
        switch (event) {
            case Event::Began: d->searchBarTextDidBeginEditing(*this); break;
            case Event::Changed: d->textDidChange(*this, text()); break;
            case Event::Ended: d->searchBarTextDidEndEditing(*this); break;
            case Event::Search: d->searchBarSearchButtonClicked(*this); break;
        }
    }
    // Runs even when there is no delegate.
    if (controllerHandler_) controllerHandler_(event);
}

void SearchBar::setText(const std::string& text) {
    // Setting the same text again notifies nobody, so a listener that writes the current text back
    // does not recurse.
    if (text == field_->text()) return;
    field_->setText(text);
    notify(Event::Changed);
}

void SearchBar::setScopeButtonTitles(std::vector<std::string> titles) {
    scopes_ = std::move(titles);
    // The segments are rebuilt from scratch, so an earlier selection is lost and the first title
    // becomes selected.
    scopeBar_->removeAllSegments();
    for (size_t i = 0; i < scopes_.size(); ++i) scopeBar_->insertSegmentWithTitle(scopes_[i], static_cast<long>(i));
    if (!scopes_.empty()) scopeBar_->setSelectedSegmentIndex(0);
    setNeedsLayout();
}

void SearchBar::setShowsScopeBar(bool on) {
    showsScopeBar_ = on;
    scopeBar_->setHidden(!on);
    setNeedsLayout();
}

// The field takes the status, not the bar: isFirstResponder() asked of the bar answers false while
// the field holds it.
bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }

bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }

// A width of zero or less falls back to the current one. The height doubles only when the scope
// bar is on and has titles.
gfx::Size SearchBar::sizeThatFits(gfx::Size size) const {
    return {size.width > 0 ? size.width : bounds().size.width,
            showsScopeBar_ && !scopes_.empty() ? 2 * Height : Height};
}

void SearchBar::layoutSubviews() {
    gfx::Rect b = bounds();
    // Margins of 8 on both sides: a width of 320 leaves 304. Below 16 the width stops at 0 instead
    // of going negative.
    field_->setFrame(gfx::Rect(8, 8, std::max(0.0, b.size.width - 16), 28));
    // Placed one bar height further down even while hidden.
    scopeBar_->setFrame(gfx::Rect(8, Height + 8, std::max(0.0, b.size.width - 16), 29));
}

}  // namespace ui
