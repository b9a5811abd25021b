#pragma once
// What the console app's static menus and form sheets are made of: titled rows, text-field rows,
// the Cancel/Save bar on top of a sheet, and the keyboard's height for sizing a sheet above it.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Platform/UIKit/TextField.h"

#include <functional>
#include <memory>
#include <string>

namespace vko {

// A row of a static menu: the title in the app font at 17 (also its accessibility label), with the
// disclosure arrow when it leads on.
ui::TableViewCellPtr titledRow(const std::string& title, bool disclosure);
// A form row holding the field, with its placeholder (also its accessibility label).
ui::TableViewCellPtr textFieldRow(const std::shared_ptr<ui::TextField>& field, const std::string& placeholder);
// The bar on top of a form sheet: the title, Cancel on the left and Save on the right.
std::shared_ptr<ui::NavigationBar> formSheetBar(double width, double height, const std::string& title,
                                                std::function<void()> cancel, std::function<void()> save);
// The height of the keyboard a will-show notification announces, in the view's coordinates (in a
// turned interface the window's are still the device's upright ones); 0 when it names no frame.
double keyboardHeightInView(const ui::View& view, const base::Notification& notification);
// Calls `resize` with each keyboard will-show (up) and will-hide (not up) notification while the
// owner lives.
void observeKeyboard(const base::ObjectPtr& owner, std::function<void(const base::Notification&, bool up)> resize);
// The same for a screen's keyboardWillShow and keyboardWillHide (a free function, so it weakens the
// screen it is handed).
template <typename Screen>
void observeKeyboardOf(const std::shared_ptr<Screen>& screen) {
    observeKeyboard(screen, [weak = std::weak_ptr<Screen>(screen)](const base::Notification& n, bool up) {
        if (auto s = weak.lock()) up ? s->keyboardWillShow(n) : s->keyboardWillHide(n);
    });
}

}  // namespace vko
