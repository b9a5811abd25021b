/*
 * Builds two screens that end in a test cycle for a delegate: a table with one row per cycle, and
 * a form for a typed ID. Each loadView creates the content view and the Done button and sets them
 * in a bar container; a selection or non-empty text then enables Done. Done reports to the
 * delegate first and has the window manager dismiss the window afterwards, while the form's Cancel
 * dismisses without reporting. Unloading drops the content view, so later code checks it for null
 * before use.
 */
#include "Quillory/PreProduction/TestCycles/QLYTestCyclesViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/TableView.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/PreProduction/Views/QLYViewFactory.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"

#include <cmath>
#include <functional>
#include <limits>

namespace qly {

namespace {

constexpr double EntryMargin = 10;
constexpr double EntryFieldHeight = 33;

// The bar is grey (0xA3A2A2), so the platform's light disabled grey vanishes on it; a dark grey
// stays readable there and still reads as off beside the white of an enabled button.
const gfx::Color DisabledDoneTitleColor = gfx::Color::withWhite(0.35);

// "Done", in the Done style, disabled until there is something to report.
ui::BarButtonItemPtr testCycleDoneButton(const base::ObjectPtr& target, std::function<void()> pressed) {
    auto done = ui::BarButtonItem::makeWithTitle(QLYDoneButtonTitle(), ui::BarButtonItemStyle::Done, target,
                                                 [pressed = std::move(pressed)](ui::BarButtonItem&) { pressed(); });
    // White on the grey bar, as the report and sketch screens' buttons are.
    done->setTintColor(gfx::Color::whiteColor());
    // Only the disabled state gets a title colour of its own; the enabled title follows the white
    // tint.
    done->setTitleTextAttributes({{gfx::ForegroundColorAttributeName, DisabledDoneTitleColor}},
                                 ui::ControlStateDisabled);
    done->setEnabled(false);
    return done;
}

// The navigation bar container that frames both screens, with its shadowed bar carrying the item.
std::shared_ptr<QLYNavigationBarContainerView> testCycleContainer(const ui::ViewPtr& content,
                                                                  const ui::NavigationItemPtr& item) {
    auto container = QLYNavigationBarContainerView::make(content, true);
    container->navigationBar()->setItems({item});
    return container;
}

}  // namespace

std::string QLYDoneButtonTitle() { return base::Bundle::mainBundle()->localizedStringForKey("Done", "", std::nullopt); }

std::shared_ptr<QLYTestCyclesView> QLYTestCyclesView::make() {
    auto view = std::make_shared<QLYTestCyclesView>(Private{});
    view->tableView_ = ui::TableView::make({}, ui::TableViewStyle::Plain);
    view->addSubview(view->tableView_);
    return view;
}

void QLYTestCyclesView::layoutSubviews() {
    QLYBasicView::layoutSubviews();
    tableView_->setFrame(bounds());
}

QLYTestCyclesViewController::QLYTestCyclesViewController(TestCycles testCycles) : testCycles_(std::move(testCycles)) {}

void QLYTestCyclesViewController::setSelectedTestCycle(const std::shared_ptr<QLYTestCycle>& testCycle) {
    // Compares the pointers, not the contents: two cycle objects of the same name count as
    // different.
    if (testCycle == selectedTestCycle_) return;
    selectedTestCycle_ = testCycle;
    // A cycle may be set before loadView has made the button and the table. It is kept all the
    // same: loadView reads it for the button, and the rows are marked as their cells are made.
    if (reportButton_) reportButton_->setEnabled(selectedTestCycle_ != nullptr);
    // The chosen cycle carries the check mark.
    if (!contentView_) return;
    auto table = contentView_->tableView();
    // Goes over every row, so that the mark of the former choice is cleared in the same pass. The
    // table has cells only for the rows on screen; the others get their mark in
    // cellForRowAtIndexPath when they scroll in.
    for (std::size_t row = 0; row < testCycles_.size(); ++row) {
        if (auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<long>(row), 0)))
            markCell(*cell, testCycles_[row]);
    }
}

// Without the null check, a row that has no cycle would be marked while nothing is selected, as
// both pointers are null then and compare equal.
void QLYTestCyclesViewController::markCell(ui::TableViewCell& cell, const std::shared_ptr<QLYTestCycle>& cycle) const {
    cell.setAccessoryType(cycle && cycle == selectedTestCycle_ ? ui::TableViewCellAccessoryType::Checkmark
                                                               : ui::TableViewCellAccessoryType::None);
}

// The controller must already be owned by a shared_ptr, as shared_from_this needs one.
void QLYTestCyclesViewController::loadView() {
    contentView_ = QLYTestCyclesView::make();
    contentView_->tableView()->setDelegate(weakAs<ui::TableViewDelegate>());
    contentView_->tableView()->setDataSource(weakAs<ui::TableViewDataSource>());
    auto item = QLYViewFactory::navigationItem();
    // The closure holds the controller weakly: the controller keeps the button and the button
    // keeps the closure, so a strong capture would be an ownership cycle.
    auto weak = weakAs<QLYTestCyclesViewController>();
    reportButton_ = testCycleDoneButton(shared_from_this(), [weak] {
        if (auto self = weak.lock()) self->doneButtonPressed();
    });
    // Replaces the disabled state the button was made with: the selection outlives an unload, and
    // a view built anew must start with Done enabled if a cycle is still chosen.
    reportButton_->setEnabled(selectedTestCycle_ != nullptr);
    item->setRightBarButtonItem(reportButton_);
    setView(testCycleContainer(contentView_, item));
}

void QLYTestCyclesViewController::doneButtonPressed() {
    // Keeps the controller alive to the end of the call, even if the delegate or the dismissal
    // gives up the last other reference to it.
    auto keep = shared_from_this();
    if (testCyclesDelegate) testCyclesDelegate->didSelectTestCycle(selectedTestCycle_);
    QLYWindowManager::dismissWindowWithMoveOut();
}

// The selection and the button stay. Until the next loadView, setSelectedTestCycle still updates
// the button but leaves out the table.
void QLYTestCyclesViewController::viewDidUnload() { contentView_.reset(); }

long QLYTestCyclesViewController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

long QLYTestCyclesViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(testCycles_.size());
}

ui::TableViewCellPtr QLYTestCyclesViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
    // A reused cell still shows the text and mark of its former row, so both are set below on each
    // call, also when there is nothing to show.
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "Cell");
    auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end gives a cell without text or mark instead of a read outside the vector. A
    // negative row turns into a huge number in the cast above and ends up here too.
    auto cycle = row < testCycles_.size() ? testCycles_[row] : nullptr;
    cell->textLabel()->setText(cycle ? cycle->name() : std::nullopt);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    markCell(*cell, cycle);
    return cell;
}

// Tapping the chosen row again does not clear it, since the setter returns early for the same
// cycle.
void QLYTestCyclesViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto row = static_cast<std::size_t>(indexPath.row);
    if (row < testCycles_.size()) setSelectedTestCycle(testCycles_[row]);
}

std::shared_ptr<QLYOfflineTestCycleContentView> QLYOfflineTestCycleContentView::make() {
    auto view = std::make_shared<QLYOfflineTestCycleContentView>(Private{});
    view->build();
    return view;
}

void QLYOfflineTestCycleContentView::build() {
    descriptionLabel_ = std::make_shared<ui::Label>();
    descriptionLabel_->setText("If you are Rovik user, please enter your Test Cycle ID:");
    descriptionLabel_->setFont(gfx::Font::systemFont(16));
    descriptionLabel_->setContentMode(ui::ContentMode::TopLeft);
    descriptionLabel_->setTextColor(gfx::Color::darkGrayColor());
    // Zero means as many lines as the text needs; labelHeightForWidth relies on it to get the
    // height of the wrapped text.
    descriptionLabel_->setNumberOfLines(0);
    addSubview(descriptionLabel_);
    testCycleText_ = std::make_shared<ui::TextView>();
    testCycleText_->setFont(gfx::Font::systemFont(18));
    // The content inset (2 above and below) on top of the text container's own.
    auto inset = testCycleText_->textContainerInset();
    testCycleText_->setTextContainerInset({inset.top + 2, inset.left, inset.bottom + 2, inset.right});
    testCycleText_->setTextAlignment(gfx::TextAlignment::Center);
    testCycleText_->setContentMode(ui::ContentMode::Center);
    testCycleText_->layer()->setBorderWidth(1);
    testCycleText_->layer()->setBorderColor(gfx::Color::withWhite(0.8));
    // Only selects the on-screen keys. Pasted text or a hardware keyboard can still bring in other
    // characters, which is why testCycle() may have no number to return.
    testCycleText_->setKeyboardType(ui::KeyboardType::DecimalPad);
    addSubview(testCycleText_);
}

std::optional<base::Value> QLYOfflineTestCycleContentView::testCycle() const {
    return base::NumberFormatter().numberFromString(testCycleText_->text());
}

// The height is left unbounded, so that the label reports all its wrapped lines rather than a
// height cut to fit.
double QLYOfflineTestCycleContentView::labelHeightForWidth(double width) const {
    return descriptionLabel_->sizeThatFits({width, std::numeric_limits<double>::max()}).height;
}

void QLYOfflineTestCycleContentView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Cuts the width to whole points: 375.5 less two margins of 10 is 355.5, which becomes 355.
    // sizeThatFits has to compute the same width, or the label could wrap differently there and
    // the reported height would not match this layout.
    double width = std::trunc(bounds().size.width - 2 * EntryMargin);
    descriptionLabel_->setFrame({EntryMargin, EntryMargin, width, labelHeightForWidth(width)});
    testCycleText_->setFrame({EntryMargin, descriptionLabel_->frame().maxY() + EntryMargin, width, EntryFieldHeight});
}

gfx::Size QLYOfflineTestCycleContentView::sizeThatFits(gfx::Size size) const {
    double label = labelHeightForWidth(std::trunc(size.width - 2 * EntryMargin));
    // Top margin, label, gap, field and bottom margin. A label 40 high gives 40 + 10 + 10 + 33 +
    // 10 = 103; in layoutSubviews the same label ends at 50 and the field runs from 60 to 93,
    // which leaves 10 below it.
    return {size.width, label + EntryMargin + EntryMargin + EntryFieldHeight + EntryMargin};
}

std::shared_ptr<QLYOfflineTestCycleView> QLYOfflineTestCycleView::make() {
    auto view = std::make_shared<QLYOfflineTestCycleView>(Private{});
    view->contentView_ = QLYOfflineTestCycleContentView::make();
    view->containerView_ = QLYBasicContainerView::make(view->contentView_);
    view->addSubview(view->containerView_);
    view->setBackgroundColor(gfx::Color::withWhite(0.78));
    return view;
}

void QLYOfflineTestCycleView::layoutSubviews() {
    ui::View::layoutSubviews();
    double width = bounds().size.width;
    // Asks the card for its height at the current width on each layout, so a change of width that
    // wraps the label anew also resizes the card.
    auto fitting = containerView_->sizeThatFits({width, std::numeric_limits<double>::max()});
    containerView_->setFrame({0, 0, width, fitting.height});
}

void QLYOfflineTestCycleViewController::loadView() {
    auto item = QLYViewFactory::navigationItem();
    auto weak = weakAs<QLYOfflineTestCycleViewController>();
    auto cancel = ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Cancel, shared_from_this(),
                                                        [weak](ui::BarButtonItem&) {
                                                            if (auto self = weak.lock()) self->cancelButtonPressed();
                                                        });
    cancel->setTintColor(gfx::Color::whiteColor());
    item->setLeftBarButtonItem(cancel);
    reportButton_ = testCycleDoneButton(shared_from_this(), [weak] {
        if (auto self = weak.lock()) self->doneButtonPressed();
    });
    item->setRightBarButtonItem(reportButton_);
    contentView_ = QLYOfflineTestCycleView::make();
    auto field = contentView_->contentView()->testCycleText();
    field->setDelegate(weakAs<ui::TextViewDelegate>());
    setView(testCycleContainer(contentView_, item));
    field->becomeFirstResponder();
}

// Any text enables Done, whether or not it is a number, because the cycle is made from the text as
// well.
void QLYOfflineTestCycleViewController::textViewDidChange(ui::TextView& textView) {
    if (reportButton_) reportButton_->setEnabled(!textView.text().empty());
}

void QLYOfflineTestCycleViewController::doneButtonPressed() {
    auto keep = shared_from_this();
    if (contentView_) {
        auto content = contentView_->contentView();
        // The typed text becomes the name as it stands; the number goes along with it and is none
        // when the text does not parse.
        auto cycle = QLYTestCycle::testCycleWithName(content->testCycleText()->text(), content->testCycle());
        // The delegate is held weakly. If it is gone, the cycle is dropped and the window still
        // closes.
        if (auto delegate = testCyclesDelegate()) delegate->didSelectTestCycle(cycle);
    }
    QLYWindowManager::dismissWindowWithMoveOut();
}

void QLYOfflineTestCycleViewController::cancelButtonPressed() { QLYWindowManager::dismissWindow(); }

void QLYOfflineTestCycleViewController::makeFirstResponder() {
    // The base class goes first, so that the field's request for the focus comes after whatever
    // the base does.
    QLYBaseViewController::makeFirstResponder();
    if (contentView_) contentView_->contentView()->testCycleText()->becomeFirstResponder();
}

void QLYOfflineTestCycleViewController::viewDidAppear(bool animated) {
    QLYBaseViewController::viewDidAppear(animated);
    if (contentView_) contentView_->contentView()->testCycleText()->becomeFirstResponder();
}

// After this, Done only dismisses the window, as there is no field left to read. The next loadView
// starts with a new, empty field and a new disabled button.
void QLYOfflineTestCycleViewController::viewDidUnload() { contentView_.reset(); }

}  // namespace qly
