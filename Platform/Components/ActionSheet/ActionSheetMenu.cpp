/*
 * Shows a list of items in a sheet with a Cancel row below it and reports the index of the chosen
 * item to a handler. make() builds the views, showInView() places them and slides them in, and a
 * row, Cancel or a touch outside leads to close(), which slides them out and removes them. shown_
 * and closing_ steer this: a menu is shown only when both are false and closed only while shown
 * and not yet closing. Both are reset when the slide-out completes, after which the same menu can
 * be shown again. Showing and closing belong on the main thread.
 */
#include "Platform/Components/ActionSheet/ActionSheetMenu.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>

namespace actionsheet {

// Subviews are not made here, because build() needs a weak pointer to the menu and no shared
// pointer owns the object during construction.
ActionSheetMenu::ActionSheetMenu(Private, Style style, std::string title, std::vector<std::string> itemTitles,
                                 std::vector<std::string> subtitles, long selectedIndex, Handler handler)
    : style_(style),
      title_(std::move(title)),
      items_(std::move(itemTitles)),
      subtitles_(std::move(subtitles)),
      selected_(selectedIndex),
      handler_(std::move(handler)) {
    // The menu view is itself the backdrop, black at 40 percent, and holds the sheet and the
    // Cancel panel as subviews.
    setBackgroundColor(gfx::Color::withWhite(0, 0.4));
}

std::shared_ptr<ActionSheetMenu> ActionSheetMenu::make(Style style, std::string title,
                                                       std::vector<std::string> itemTitles,
                                                       std::vector<std::string> subtitles, long selectedIndex,
                                                       Handler handler) {
    auto menu = std::make_shared<ActionSheetMenu>(Private{}, style, std::move(title), std::move(itemTitles),
                                                  std::move(subtitles), selectedIndex, std::move(handler));
    // This must come after make_shared, when weakAs can give the button actions a pointer to the
    // menu.
    menu->build();
    return menu;
}

gfx::Color ActionSheetMenu::sheetColor() const {
    return style_ == Style::Dark ? gfx::Color::withWhite(0.13, 0.96) : gfx::Color::withWhite(0.98);
}

gfx::Color ActionSheetMenu::textColor() const {
    return style_ == Style::Dark ? gfx::Color::withWhite(0.95) : gfx::Color::withWhite(0.1);
}

// Creates the views once and gives them no frames; layoutSubviews() sets those for each size.
void ActionSheetMenu::build() {
    sheet_ = std::make_shared<ui::View>();
    sheet_->setBackgroundColor(sheetColor());
    sheet_->layer()->setCornerRadius(10);
    sheet_->setClipsToBounds(true);
    addSubview(sheet_);

    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setText(title_);
    titleLabel_->setFont(gfx::Font::boldSystemFont(13));
    titleLabel_->setTextColor(style_ == Style::Dark ? gfx::Color::withWhite(0.65) : gfx::Color::withWhite(0.45));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    sheet_->addSubview(titleLabel_);

    rows_ = ui::ScrollView::make();
    sheet_->addSubview(rows_);
    // The menu holds its buttons and the buttons hold their actions, so a strong pointer in an
    // action would form a cycle and the menu would never be freed.
    auto weak = weakAs<ActionSheetMenu>();
    gfx::Color separator = style_ == Style::Dark ? gfx::Color::withWhite(1, 0.12) : gfx::Color::withWhite(0, 0.12);
    for (size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<ui::Button>();
        std::string text = items_[i];
        // The subtitles may be fewer than the items: with three items and the subtitles "a" and
        // "", only the first row gets a second line.
        bool hasSubtitle = i < subtitles_.size() && !subtitles_[i].empty();
        if (hasSubtitle) text += "\n" + subtitles_[i];
        button->setTitle(text, ui::ControlStateNormal);
        // The sign is tested before the cast, since -1 as a size_t would become a huge number. A
        // negative index, or one past the end, leaves no row selected.
        bool selected = selected_ >= 0 && static_cast<size_t>(selected_) == i;
        // The selected item shows in the tint, the others in the sheet's text colour.
        button->setTitleColor(selected ? ui::View::defaultTintColor().withAlpha(1) : textColor(),
                              ui::ControlStateNormal);
        button->setTitleColor(gfx::Color::withWhite(0.5), ui::ControlStateHighlighted);
        button->titleLabel()->setFont(selected ? gfx::Font::boldSystemFont(18) : gfx::Font::systemFont(18));
        button->titleLabel()->setNumberOfLines(hasSubtitle ? 2 : 1);
        button->titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
        long index = static_cast<long>(i);
        button->addTarget(
            nullptr,
            [weak, index](ui::Control&, const ui::Event*) {
                if (auto self = weak.lock()) self->chooseItem(index);
            },
            ui::ControlEventTouchUpInside);
        auto line = std::make_shared<ui::View>();
        line->setBackgroundColor(separator);
        // layoutSubviews() finds the line again by this tag, apart from the button's other
        // subviews.
        line->setTag(1);
        button->addSubview(line);
        rows_->addSubview(button);
        buttons_.push_back(button);
    }

    // The panel sits beside the sheet and not in it, so it keeps its place while the rows scroll
    // and the sheet's clipping does not touch it.
    cancelPanel_ = std::make_shared<ui::View>();
    cancelPanel_->setBackgroundColor(sheetColor());
    cancelPanel_->layer()->setCornerRadius(10);
    addSubview(cancelPanel_);
    cancelButton_ = std::make_shared<ui::Button>();
    cancelButton_->setTitle("Cancel", ui::ControlStateNormal);
    cancelButton_->setTitleColor(textColor(), ui::ControlStateNormal);
    cancelButton_->setTitleColor(gfx::Color::withWhite(0.5), ui::ControlStateHighlighted);
    cancelButton_->titleLabel()->setFont(gfx::Font::boldSystemFont(18));
    cancelButton_->addTarget(
        nullptr,
        [weak](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->cancel();
        },
        ui::ControlEventTouchUpInside);
    cancelPanel_->addSubview(cancelButton_);
}

// The height with all rows in view, so three items need TitleHeight plus three times RowHeight.
// layoutSubviews() may give the sheet less.
double ActionSheetMenu::sheetHeight() const { return TitleHeight + RowHeight * static_cast<double>(items_.size()); }

void ActionSheetMenu::layoutSubviews() {
    base::assertMainThread();
    gfx::Rect area = bounds();
    double width = std::max(0.0, area.width() - 2 * Margin);
    // The layout runs from the bottom up: the Cancel row ends Margin above the lower edge, and the
    // sheet ends Margin above the Cancel row.
    double cancelTop = area.height() - Margin - RowHeight;
    // Rows that do not fit above the Cancel row scroll inside the sheet.
    double available = std::max(TitleHeight, cancelTop - Margin - 20);
    // Both values are at least TitleHeight, so the rows' frame below the title never gets a
    // negative height. When the space is the smaller one, the content size set below still covers
    // all rows, and the difference is what scrolls.
    double height = std::min(sheetHeight(), available);
    sheet_->setFrame({Margin, cancelTop - Margin - height, width, height});
    titleLabel_->setFrame({10, 0, std::max(0.0, width - 20), TitleHeight});
    rows_->setFrame({0, TitleHeight, width, height - TitleHeight});
    rows_->setContentSize({width, RowHeight * static_cast<double>(items_.size())});
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFrame({0, RowHeight * static_cast<double>(i), width, RowHeight});
        if (auto line = buttons_[i]->viewWithTag(1)) line->setFrame({0, 0, width, 1});
    }
    cancelPanel_->setFrame({Margin, cancelTop, width, RowHeight});
    cancelButton_->setFrame({0, 0, width, RowHeight});
}

// Returns true once the slide-in has been started, not when it has ended. A refusal logs its
// reason and returns false before the menu's state or the view is touched.
bool ActionSheetMenu::showInView(const ui::ViewPtr& view) {
    base::assertMainThread();
    if (!view || view->bounds().isEmpty()) {
        base::log("Action sheet: no view to show it in, or the view has no area");
        return false;
    }
    if (items_.empty()) {
        base::log(base::format("Action sheet \"%@\": no items to show", title_));
        return false;
    }
    if (shown_ || closing_) {
        base::log(base::format("Action sheet \"%@\": already shown", title_));
        return false;
    }
    // This is logged but does not stop the menu: with index 5 and three items, build() has marked
    // no row and the sheet works without a selection.
    if (selected_ >= static_cast<long>(items_.size())) {
        base::log(base::format("Action sheet \"%@\": selected index %ld is past its %lu items", title_, selected_,
                               static_cast<unsigned long>(items_.size())));
    }
    setFrame(view->bounds());
    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
    // The drop below is computed from the sheet's frame, so the layout has to be done first.
    layoutIfNeeded();
    shown_ = true;
    // The sheet and the Cancel row start below the bottom edge and slide up as the backdrop dims.
    double drop = bounds().height() - sheet_->frame().minY();
    // In a view 800 high with the sheet's top at 500 the drop is 300, which puts that top exactly
    // on the lower edge. The Cancel panel lies further down, so the same distance hides it too.
    sheet_->setTransform(gfx::AffineTransform::makeTranslation(0, drop));
    cancelPanel_->setTransform(gfx::AffineTransform::makeTranslation(0, drop));
    setAlpha(0);
    auto sheet = sheet_;
    auto cancelPanel = cancelPanel_;
    // The animation holds the two panels but only a weak pointer to the menu, so it does not
    // extend the menu's life.
    auto weak = weakAs<ActionSheetMenu>();
    ui::View::animateWithDuration(SlideDuration, 0, ui::ViewAnimationOptionCurveEaseOut,
                                  [weak, sheet, cancelPanel] {
                                      sheet->setTransform(gfx::AffineTransform::identity());
                                      cancelPanel->setTransform(gfx::AffineTransform::identity());
                                      if (auto self = weak.lock()) self->setAlpha(1);
                                  },
                                  {});
    return true;
}

bool ActionSheetMenu::show() {
    base::assertMainThread();
    auto window = ui::Application::shared().keyWindow();
    if (!window) {
        base::log(base::format("Action sheet \"%@\": no key window to show it in", title_));
        return false;
    }
    return showInView(window);
}

// The row buttons pass only indexes in range, so the check matters for direct calls. A bad index
// leaves the menu open.
void ActionSheetMenu::chooseItem(long index) {
    base::assertMainThread();
    if (index < 0 || index >= static_cast<long>(items_.size())) {
        base::log(base::format("Action sheet \"%@\": item %ld is past its %lu items", title_, index,
                               static_cast<unsigned long>(items_.size())));
        return;
    }
    close(index);
}

// A negative index means that nothing was chosen, and close() then skips the handler.
void ActionSheetMenu::cancel() { close(-1); }

void ActionSheetMenu::close(long index) {
    base::assertMainThread();
    // A second tap during the slide-out ends here, so one showing calls the handler at most once.
    if (!shown_ || closing_) return;
    closing_ = true;
    // The strong pointer keeps the menu alive through the animation and its completion, even if
    // removeFromSuperview() drops the last other reference.
    auto self = std::static_pointer_cast<ActionSheetMenu>(shared_from_this());
    // Computed anew, because the menu may have been resized with its view since it was shown.
    double drop = bounds().height() - sheet_->frame().minY();
    auto sheet = sheet_;
    auto cancelPanel = cancelPanel_;
    ui::View::animateWithDuration(
        SlideDuration, 0, ui::ViewAnimationOptionCurveEaseIn,
        [self, sheet, cancelPanel, drop] {
            sheet->setTransform(gfx::AffineTransform::makeTranslation(0, drop));
            cancelPanel->setTransform(gfx::AffineTransform::makeTranslation(0, drop));
            self->setAlpha(0);
        },
        [self, index](bool) {
            self->removeFromSuperview();
            // Both flags are cleared before the handler is queued, so the handler can show this
            // menu again.
            self->shown_ = false;
            self->closing_ = false;
            if (index < 0 || !self->handler_) return;
            // The handler runs in a turn of its own on the main thread, after the sheet has gone.
            auto handler = self->handler_;
            // The block carries a copy of the handler and not the menu, so the menu may be freed
            // before the handler runs.
            base::dispatch::async(base::dispatch::mainQueue(), [handler, index] { handler(index); });
        });
}

void ActionSheetMenu::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    base::assertMainThread();
    (void)event;
    for (const auto& touch : touches) {
        // The point is taken in the menu's own coordinates, the ones the frames of its two direct
        // subviews use. The gap between sheet and Cancel panel counts as outside, and one touch
        // outside is enough to cancel.
        gfx::Point p = touch->locationInView(this);
        if (!sheet_->frame().contains(p) && !cancelPanel_->frame().contains(p)) {
            cancel();
            return;
        }
    }
}

// Returns null when there is no key window or the menu refuses to show, and the handler is then
// never called. A menu on screen is held by its superview, so the caller need not keep the result.
std::shared_ptr<ActionSheetMenu> showMenu(Style style, std::string title, std::vector<std::string> itemTitles,
                                          std::vector<std::string> subtitles, long selectedIndex, Handler handler) {
    auto menu = ActionSheetMenu::make(style, std::move(title), std::move(itemTitles), std::move(subtitles),
                                      selectedIndex, std::move(handler));
    return menu->show() ? menu : nullptr;
}

}  // namespace actionsheet
