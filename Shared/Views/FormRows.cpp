/*
 * Builds the cells and the bar of menus and form sheets, and reports keyboard changes to a sheet
 * that has to make room. The builders return finished views and keep nothing themselves.
 * observeKeyboard passes on the notification, from which keyboardHeightInView can read the height
 * to clear.
 */
#include "Shared/Views/FormRows.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Shared/Application/UIFont+System.h"

namespace vko {

ui::TableViewCellPtr titledRow(const std::string& title, bool disclosure) {
    auto cell = ui::TableViewCell::make();
    cell->textLabel()->setText(title);
    cell->textLabel()->setFont(systemFontOfSize(17));
    cell->setAccessibilityLabel(title);
    if (disclosure) cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

ui::TableViewCellPtr textFieldRow(const std::shared_ptr<ui::TextField>& field, const std::string& placeholder) {
    auto cell = ui::TableViewCell::make();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // 15 points are left on each side: a content width of 320 gives a field of 290, and the
    // flexible width keeps the margins when the cell is resized.
    field->setFrame({15, 5, cell->contentView()->bounds().width() - 30, 34});
    field->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    field->setPlaceholder(placeholder);
    field->setAccessibilityLabel(placeholder);
    field->setFont(systemFontOfSize(16));
    cell->contentView()->addSubview(field);
    return cell;
}

// Both callbacks are moved into their buttons and called without a test, so neither may be empty.
std::shared_ptr<ui::NavigationBar> formSheetBar(double width, double height, const std::string& title,
                                                std::function<void()> cancel, std::function<void()> save) {
    auto bar = std::make_shared<ui::NavigationBar>(gfx::Rect{0, 0, width, height});
    auto item = std::make_shared<ui::NavigationItem>();
    item->setTitle(title);
    item->setLeftBarButtonItem(
        ui::BarButtonItem::makeWithTitle("Cancel", ui::BarButtonItemStyle::Plain, nullptr,
                                         [cancel = std::move(cancel)](ui::BarButtonItem&) { cancel(); }));
    item->setRightBarButtonItem(ui::BarButtonItem::makeWithTitle(
        "Save", ui::BarButtonItemStyle::Done, nullptr, [save = std::move(save)](ui::BarButtonItem&) { save(); }));
    bar->setItems({item});
    return bar;
}

double keyboardHeightInView(const ui::View& view, const base::Notification& notification) {
    const base::Value& info = notification.userInfo();
    if (!info.is_object() || !info.contains(ui::KeyboardFrameEndUserInfoKey)) return 0;
    auto end = ui::rectFromValue(info[ui::KeyboardFrameEndUserInfoKey]);
    if (!end) return 0;
    // A null source means window coordinates. A keyboard 162 wide and 480 tall in an upright
    // window becomes 162 high in a view turned by a quarter; outside a window there is nothing to
    // convert by, and the raw height is returned.
    return view.window() ? view.convertRectFromView(*end, nullptr).height() : end->height();
}

void observeKeyboard(const base::ObjectPtr& owner, std::function<void(const base::Notification&, bool up)> resize) {
    auto& center = base::NotificationCenter::defaultCenter();
    // Each handler gets its own copy of resize, so state captured by value is not shared between
    // showing and hiding.
    center.addObserver(
        owner, [resize](const base::Notification& n) { resize(n, true); }, ui::KeyboardWillShowNotification);
    center.addObserver(
        owner, [resize](const base::Notification& n) { resize(n, false); }, ui::KeyboardWillHideNotification);
}

}  // namespace vko
