/*
 * Builds the two test-cycle screens, each a content view inside a QRNNavigationBarContainerView
 * that its controller's loadView installs. The list controller feeds a table from testCycles and
 * reports a tapped row to testCyclesDelegate. The offline controller follows the edits of a text
 * field to switch its Done button, then passes the typed text and the number parsed from it on as
 * a new QRNTestCycle. The controllers reach their content by casting view() and then the
 * container's content, so those lookups give null until loadView's container is in place.
 */
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewController.h"

#include "Norvella/Model/Session/QRNTestCycle.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Network/QRNAttachmentUploader.h"
#include "Norvella/Services/Network/QRNMAPIRequest.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Services/Session/QRNOldSession.h"
#include "Norvella/UI/Presentation/QRNNavigationBarContainerView.h"
#include "Norvella/UI/Presentation/QRNTableViewCell.h"
#include "Norvella/UI/Presentation/QRNTextField.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UITableView+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/Foundation/Format.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationItem.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qrn {

namespace {

// The ID as the list shows it: a 32-bit integer, a fraction cut off, 0 without an ID.
std::int32_t shownCycleId(const std::optional<base::Value>& cycleId) {
    if (!cycleId || !cycleId->is_number()) return 0;
    double value = cycleId->get<double>();
    // Casting a double outside the 32-bit range is undefined, so such values, NaN and infinities
    // become 0 first. 12.9 shows as 12, while 2147483648 shows as 0.
    if (!std::isfinite(value) || value >= 2147483648.0 || value < -2147483648.0) return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::shared_ptr<QRNTestCyclesView> QRNTestCyclesView::make(const gfx::Rect& frame) {
    auto view = std::make_shared<QRNTestCyclesView>(Private{}, frame);
    view->setBackgroundColor(norvella_lightSteel());
    view->descriptionLabel_ = std::make_shared<ui::Label>();
    view->descriptionLabel_->setText(QRNLocalizedString("Select your Test Cycle from the list below."));
    if (auto theme = QRNThemeManager::currentTheme())
        view->descriptionLabel_->setFont(theme->hintRegularFontWithSize(12));
    view->descriptionLabel_->setTextColor(norvella_steel());
    // The label copies the colour here, so the view's background has to be set before this line.
    view->descriptionLabel_->setBackgroundColor(view->backgroundColor());
    // Text and font must be set by now: layoutSubviews changes the label's width but keeps the
    // height measured here.
    view->descriptionLabel_->sizeToFit();
    view->addSubview(view->descriptionLabel_);
    view->tableView_ = ui::TableView::make({}, ui::TableViewStyle::Plain);
    view->tableView_->setBackgroundColor(norvella_white());
    view->addSubview(view->tableView_);
    return view;
}

void QRNTestCyclesView::layoutSubviews() {
    QRNBasicView::layoutSubviews();
    auto size = bounds().size;
    auto insets = edgeInsets();
    // The width is cut to whole points: a view 320.5 wide with insets of 20 on both sides gives
    // 280.
    double width = std::trunc(size.width - insets.left - insets.right);
    descriptionLabel_->setFrame({insets.left, insets.top, width, descriptionLabel_->bounds().size.height});
    // A label 15 high ends at 18 + 15 = 33, so the table starts at 51 and fills the rest at full
    // width, ignoring the side insets.
    double y = descriptionLabel_->frame().maxY() + insets.bottom;
    tableView_->setFrame({0, y, size.width, size.height - y});
}

std::shared_ptr<QRNNavigationBarContainerView> QRNTestCyclesViewController::castView() {
    return std::dynamic_pointer_cast<QRNNavigationBarContainerView>(view());
}

// Null unless the root view is the container and its content is a QRNTestCyclesView.
std::shared_ptr<QRNTestCyclesView> QRNTestCyclesViewController::contentView() {
    auto container = castView();
    return container ? std::dynamic_pointer_cast<QRNTestCyclesView>(container->contentView()) : nullptr;
}

void QRNTestCyclesViewController::loadView() {
    QRNBaseViewController::loadView();
    setView(QRNNavigationBarContainerView::make(QRNTestCyclesView::make()));
}

void QRNTestCyclesViewController::viewDidLoad() {
    QRNBaseViewController::viewDidLoad();
    // Needs the container and content that loadView installed: the results of both casts are used
    // without a null check.
    castView()->navigationBar()->setItems({std::make_shared<ui::NavigationItem>(QRNLocalizedString("Test Cycle"))});
    auto& table = *contentView()->tableView();
    // The table gets weak references, because the controller owns the table through its view and
    // strong ones would form a cycle.
    table.setDelegate(weakAs<ui::TableViewDelegate>());
    table.setDataSource(weakAs<ui::TableViewDataSource>());
    qrn_setSeparatorInset(table, {0, QRNTableViewCell::leftEdgeInset(), 0, 0});
}

long QRNTestCyclesViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(testCycles.size());
}

ui::TableViewCellPtr QRNTestCyclesViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    // Value1 cells carry a detail label beside the title, which shows the ID below.
    if (!cell) cell = std::make_shared<QRNTableViewCell>(ui::TableViewCellStyle::Value1, "Cell");
    // Applied on every pass, so a reused cell also picks up the theme that is current now.
    if (auto theme = QRNThemeManager::currentTheme()) theme->themeTableViewCell(*cell);
    auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row turns into a huge unsigned number and fails the same bound. Without a cycle
    // the cell has no title and shows "ID: 0".
    auto cycle = row < testCycles.size() ? testCycles[row] : nullptr;
    cell->textLabel()->setText(cycle ? cycle->name : std::nullopt);
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setText(base::format("ID: %i", shownCycleId(cycle ? cycle->cycleId : std::nullopt)));
    return cell;
}

double QRNTestCyclesViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 60; }

void QRNTestCyclesViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto row = static_cast<std::size_t>(indexPath.row);
    // A row outside the list, negative ones included, or a missing delegate makes the tap do
    // nothing.
    if (row >= testCycles.size() || !testCyclesDelegate) return;
    // The local copy keeps the delegate alive through the call even if the callback resets
    // testCyclesDelegate.
    auto delegate = testCyclesDelegate;
    delegate->testCyclesViewControllerDidSelectTestCycle(*this, testCycles[row]);
}

std::shared_ptr<QRNOfflineTestCycleView> QRNOfflineTestCycleView::make() {
    auto view = std::make_shared<QRNOfflineTestCycleView>(Private{});
    auto theme = QRNThemeManager::currentTheme();
    view->setBackgroundColor(norvella_lightSteel());
    auto label = std::make_shared<ui::Label>();
    label->setBackgroundColor(view->backgroundColor());
    if (theme) label->setFont(theme->hintRegularFontWithSize(12));
    label->setTextColor(norvella_steel());
    label->setText(QRNLocalizedString("You're currently in the offline mode.\nPlease provide valid Test Cycle ID."));
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // Zero lifts the line limit, which the two-line text and its wrapping on narrow screens need.
    label->setNumberOfLines(0);
    view->descriptionLabel = label;
    view->addSubview(label);
    auto field = std::make_shared<QRNTextField>();
    setQrnTintColor(*field, norvella_blue());
    field->setPadding({0, 12, 0, 12});
    field->setPlaceholder(QRNLocalizedString("Test Cycle ID"));
    field->setBackgroundColor(norvella_white());
    if (theme) field->setFont(theme->hintRegularFontWithSize(16));
    // The keyboard only steers typing and does not validate the text, so testCycle() checks the
    // characters itself.
    field->setKeyboardType(ui::KeyboardType::DecimalPad);
    field->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    if (theme) field->layer()->setBorderColor(theme->separatorColor());
    // Half a point is one pixel on a screen of scale 2, so the border stays a hairline there.
    field->layer()->setBorderWidth(QRNIsRetina() ? 0.5 : 1);
    field->layer()->setCornerRadius(2);
    field->sizeToFit();
    view->testCycleTextField = field;
    view->addSubview(field);
    return view;
}

// Accepts digits with at most one point, and at least one digit. "12" gives the integer 12, "12.5"
// and ".5" give doubles, and "", ".", "-3" and "1.2.3" give none.
std::optional<base::Value> QRNOfflineTestCycleView::testCycle() const {
    const auto& text = testCycleTextField->text();
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    // The first and last point are at the same position when there is one point or none; two
    // points differ and are refused.
    if (text.find('.') != text.rfind('.') || text.find_first_of("0123456789") == std::string::npos) return std::nullopt;
    double value = std::strtod(text.c_str(), nullptr);
    // The limit is 2^53, up to which a double can hold every whole number, and it keeps the cast
    // within long long. Larger numbers and text with a point, even "12.", stay doubles.
    if (text.find('.') == std::string::npos && value <= 9007199254740992.0)
        return base::Value(static_cast<long long>(value));
    return base::Value(value);
}

void QRNOfflineTestCycleView::layoutSubviews() {
    ui::View::layoutSubviews();
    double width = std::trunc(std::trunc(bounds().size.width) - edgeInsets.left - edgeInsets.right);
    // The text is measured again on each layout, since its wrapping and height depend on the
    // width.
    auto text = qrn_SizeWithFont(descriptionLabel->text().value_or(""), descriptionLabel->font(), {width, 0},
                                 descriptionLabel->lineBreakMode());
    descriptionLabel->setFrame({edgeInsets.left, edgeInsets.top, text.width, text.height});
    // The top inset serves again as the gap between label and field. A text 30 high spans 20 to
    // 50, so the field starts at 70 and ends at 115.
    testCycleTextField->setFrame({edgeInsets.left, descriptionLabel->frame().maxY() + edgeInsets.top, width, 45});
}

std::shared_ptr<QRNNavigationBarContainerView> QRNOfflineTestCycleViewController::containerView() {
    return std::dynamic_pointer_cast<QRNNavigationBarContainerView>(view());
}

std::shared_ptr<QRNOfflineTestCycleView> QRNOfflineTestCycleViewController::offlineTestCycleView() {
    auto container = containerView();
    return container ? std::dynamic_pointer_cast<QRNOfflineTestCycleView>(container->contentView()) : nullptr;
}

void QRNOfflineTestCycleViewController::loadView() {
    auto content = QRNOfflineTestCycleView::make();
    // The handler captures a weak pointer, because the field that receives it is held by this
    // controller's own view. The shared_from_this() call below requires the controller to be owned
    // by a shared_ptr already.
    auto weak = weakAs<QRNOfflineTestCycleViewController>();
    content->testCycleTextField->addTarget(
        shared_from_this(),
        [weak](ui::Control&, const ui::Event*) {
            if (auto self = weak.lock()) self->didChangeTestCycleText();
        },
        ui::ControlEventEditingChanged);
    auto container = QRNNavigationBarContainerView::make(content);
    // The bar is passed in directly because containerView() cannot find it before setView.
    configureNavigationBar(*container->navigationBar());
    setView(container);
}

void QRNOfflineTestCycleViewController::configureNavigationBar(ui::NavigationBar& navigationBar) {
    auto item = std::make_shared<ui::NavigationItem>(QRNLocalizedString("Test Cycle"));
    auto weak = weakAs<QRNOfflineTestCycleViewController>();
    auto cancel = ui::BarButtonItem::makeWithTitle(QRNLocalizedString("Cancel"), ui::BarButtonItemStyle::Bordered,
                                                   shared_from_this(), [weak](ui::BarButtonItem&) {
                                                       if (auto self = weak.lock()) self->didTapCancelButton();
                                                   });
    auto done = ui::BarButtonItem::makeWithTitle(QRNLocalizedString("Done"), ui::BarButtonItemStyle::Done,
                                                 shared_from_this(), [weak](ui::BarButtonItem&) {
                                                     if (auto self = weak.lock()) self->didTapDoneButton();
                                                 });
    if (auto theme = QRNThemeManager::currentTheme()) {
        theme->themeCancelBarButtonItem(*cancel, static_cast<ui::BarButtonItemStyle>(3));
        theme->themeConfirmBarButtonItem(*done, static_cast<ui::BarButtonItemStyle>(3));
    }
    // The field starts empty, so Done starts disabled; didChangeTestCycleText switches it from
    // then on.
    done->setEnabled(false);
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItem(done);
    navigationBar.setItems({item});
}

// Finds the Done button again by its place, the right side of the first navigation item, where
// configureNavigationBar puts it. Null without a container or items.
ui::BarButtonItemPtr QRNOfflineTestCycleViewController::reportButton() {
    auto container = containerView();
    if (!container || container->navigationBar()->items().empty()) return nullptr;
    return container->navigationBar()->items().front()->rightBarButtonItem();
}

void QRNOfflineTestCycleViewController::viewDidAppear(bool animated) {
    QRNBaseViewController::viewDidAppear(animated);
    // Focus waits until the view has appeared, since a field can become first responder only once
    // it is in a window.
    if (auto view = offlineTestCycleView()) view->testCycleTextField->becomeFirstResponder();
}

void QRNOfflineTestCycleViewController::didChangeTestCycleText() {
    auto view = offlineTestCycleView();
    // Only emptiness is tested, not whether the text is a number: "." enables the button as well.
    if (auto done = reportButton()) done->setEnabled(view && !view->testCycleTextField->text().empty());
}

void QRNOfflineTestCycleViewController::didTapDoneButton() {
    auto view = offlineTestCycleView();
    // The locked pointer keeps the delegate alive during the call; if it is already gone, the tap
    // does nothing.
    auto target = delegate.lock();
    if (!view || !target) return;
    target->offlineTestCycleViewControllerDidSelectTestCycle(
        *this, QRNTestCycle::testCycleWithName(view->testCycleTextField->text(), view->testCycle()));
}

void QRNOfflineTestCycleViewController::didTapCancelButton() {
    if (auto target = delegate.lock()) target->offlineTestCycleViewControllerDidCancel(*this);
}

}  // namespace qrn
