/*
 * Builds and lays out the users list by hand, with frames worked out from the current bounds. A
 * change to a name, a font or the search bar's visibility only marks the view for layout, and
 * layoutSubviews then computes the new positions. The outer view keeps no list state: it sizes its
 * container to its own bounds and passes calls on to the content view or the container's
 * navigation bar. Both container classes create their subviews in make(), so their other methods
 * rely on those pointers being set.
 */
#include "Quillory/PreProduction/Users/QLYUsersTableViews.h"

#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/SearchBar.h"
#include "Platform/UIKit/TableView.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"

#include <cmath>

namespace qly {

namespace {

constexpr double UserPhotoSize = 50;
// Used twice in a row: before the photo, and between the photo and the name.
constexpr double UserRowMargin = 12;

// Cut toward zero, and 0 for a negative value.
double cutAtZero(double value) { return value < 0 ? 0 : std::trunc(value); }

}  // namespace

// The cell and the name label have clear backgrounds, so whatever lies behind the row shows
// through. The photo has a thin translucent border, which is drawn even while no image is set.
QLYUsersTableViewCell::QLYUsersTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(Private{}, style, std::move(reuseIdentifier)) {
    setBackgroundColor(gfx::Color::clearColor());
    userName = std::make_shared<ui::Label>();
    userName->setFont(gfx::Font::named("Helvetica-Bold", 16));
    userName->setTextColor(gfx::Color::darkGrayColor());
    userName->setBackgroundColor(gfx::Color::clearColor());
    userFoto_ = std::make_shared<ui::ImageView>();
    userFoto_->layer()->setBorderWidth(1);
    userFoto_->layer()->setBorderColor(gfx::Color::withWhite(0.9, 0.5));
    contentView()->addSubview(userFoto_);
    contentView()->addSubview(userName);
}

// Rows are reused, so both the name and the photo are overwritten each time. A null user clears
// them, and a user without a photo yet clears the previous row's picture. The name's frame depends
// on its text, hence the new layout.
void QLYUsersTableViewCell::setDataModel(const std::shared_ptr<QLYUserDataModel>& user) {
    userName->setText(user ? user->userName() : std::nullopt);
    userFoto_->setImage(user ? user->userPhoto : nullptr);
    setNeedsLayout();
}

// The name's frame is measured with this font, so a new font needs a new layout; a new colour does
// not.
void QLYUsersTableViewCell::setUserNameFont(gfx::FontPtr font) {
    userName->setFont(std::move(font));
    setNeedsLayout();
}

void QLYUsersTableViewCell::setUserNameColor(gfx::Color color) { userName->setTextColor(color); }

// Centres photo and name vertically, cut to whole points. In a row 74 high the photo sits at y =
// (74 - 50) / 2 = 12, and the name starts at x = 12 + 50 + 12 = 74. With the photo hidden the name
// moves to x = 12. A row lower than 50 puts the photo at y = 0 instead of above the row.
void QLYUsersTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    double height = bounds().size.height;
    userFoto_->setFrame({UserRowMargin, cutAtZero((height - UserPhotoSize) / 2), UserPhotoSize, UserPhotoSize});
    auto text = userName->text();
    gfx::Size name = text && !text->empty() ? gfx::sizeOfText(*text, userName->font()) : gfx::Size{0, 0};
    double x = userFoto_->isHidden() ? UserRowMargin : cutAtZero(userFoto_->frame().maxX() + UserRowMargin);
    userName->setFrame({x, cutAtZero((height - name.height) / 2), name.width, name.height});
}

std::shared_ptr<QLYDefaultUsersTableContentView> QLYDefaultUsersTableContentView::make() {
    auto view = std::make_shared<QLYDefaultUsersTableContentView>(Private{});
    view->appVersionView_ = QLYLoginAppVersionView::make();
    view->addSubview(view->appVersionView_);
    view->searchBar_ = ui::SearchBar::make();
    // Without a current theme the bar keeps its own tint.
    if (auto theme = QLYThemeManager::currentTheme()) view->searchBar_->setTintColor(theme->qlyNavigationBarColor());
    view->searchBar_->searchField()->setAutocorrectionType(ui::TextAutocorrectionType::No);
    view->searchBar_->setPlaceholder("Search");
    // The field draws its own rounded white box: a square background would show at its corners.
    view->searchBar_->searchField()->setBackgroundColor(gfx::Color::clearColor());
    view->addSubview(view->searchBar_);
    view->tableView_ = ui::TableView::make({}, ui::TableViewStyle::Plain);
    view->addSubview(view->tableView_);
    return view;
}

void QLYDefaultUsersTableContentView::setAppVersionText(const std::string& text) {
    appVersionView_->appVSText->setText(text);
    appVersionView_->setNeedsLayout();
    appVersionView_->layoutIfNeeded();
}

// The bar's hidden flag is the only record of this state, so layout and the setter cannot
// disagree.
bool QLYDefaultUsersTableContentView::isSearchBarVisible() const { return !searchBar_->isHidden(); }

void QLYDefaultUsersTableContentView::setSearchBarVisible(bool visible, bool animated) {
    if (visible == isSearchBarVisible()) return;
    searchBar_->setHidden(!visible);
    setNeedsLayout();
    // The layout marked above must run inside the animation block, so that the frame changes are
    // what gets animated. Without animation they wait for the next layout pass.
    if (animated) ui::View::animateWithDuration(1.0, [this] { layoutIfNeeded(); });
}

// The version strip takes the bottom, the search bar the top, and the table what is left. With a
// height of 480, a strip of 40 and a bar of 44, the table starts at 44 and is 396 high. A hidden
// bar gets height 0, so the table starts at the top.
void QLYDefaultUsersTableContentView::layoutSubviews() {
    QLYBasicView::layoutSubviews();
    double width = bounds().size.width;
    double height = bounds().size.height;
    double strip =
        std::trunc(QLYLoginAppVersionView::returnSelfHeightForErrorText(*appVersionView_->errorLabel, width));
    appVersionView_->setFrame({0, height - strip, width, strip});
    double bar = 0;
    if (isSearchBarVisible()) bar = searchBar_->sizeThatFits({width, height}).height;
    searchBar_->setFrame({0, 0, width, bar});
    tableView_->setFrame({0, bar, width, height - strip - bar});
}

std::shared_ptr<QLYDefaultUsersTableView> QLYDefaultUsersTableView::make() {
    auto view = std::make_shared<QLYDefaultUsersTableView>(Private{});
    view->usersTableContentView_ = QLYDefaultUsersTableContentView::make();
    view->containerView_ = QLYLoginViewContainer(view->usersTableContentView_);
    view->addSubview(view->containerView_);
    return view;
}

// Works on the item that is on top at the time of the call, so the navigation item must already be
// in the bar.
void QLYDefaultUsersTableView::addTapGestureRecognizerForNavigationTitleView(
    const ui::GestureRecognizerPtr& recognizer) {
    auto item = containerView_->navigationBar()->topItem();
    auto title = item ? item->titleView() : nullptr;
    if (!title || !recognizer) return;
    title->setUserInteractionEnabled(true);
    title->addGestureRecognizer(recognizer);
}

void QLYDefaultUsersTableView::setNavigationBarVisible(bool visible, bool) {
    containerView_->setNavigationBarVisible(visible, true);
}

void QLYDefaultUsersTableView::layoutSubviews() {
    QLYBasicView::layoutSubviews();
    containerView_->setFrame(bounds());
}

}  // namespace qly
