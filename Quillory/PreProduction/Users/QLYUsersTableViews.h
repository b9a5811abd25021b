#pragma once
// The views of the users list: the row cell (photo and name), the default users view (the logo bar
// over the content) and its content (search bar, table, version strip). A theme names the users
// view class; any such class adopts QLYUsersTableViewInterface. Main thread only (ui::View's setters, which it changes
// its views through, check it).

#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Quillory/PreProduction/Login/QLYLoginViews.h"
#include "Quillory/PreProduction/Theme/QLYThemeProtocol.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"
#include "Quillory/Shared/Model/QLYUserDataModel.h"

#include <memory>
#include <string>

namespace qly {

class QLYNavigationBarContainerView;

// What the controller needs of a theme's users view.
class QLYUsersTableViewInterface {
public:
    virtual ~QLYUsersTableViewInterface() = default;
    virtual void setAppVersionText(const std::string& text) = 0;
    virtual void setSearchBarVisible(bool visible, bool animated) = 0;
    virtual void addTapGestureRecognizerForNavigationTitleView(const ui::GestureRecognizerPtr& recognizer) = 0;
    virtual void setNavigationBarVisible(bool visible, bool animated) = 0;
    // None: the list has no search.
    virtual std::shared_ptr<ui::SearchBar> searchBar() const = 0;
    virtual std::shared_ptr<ui::TableView> tableView() const = 0;
};

class QLYUsersTableViewCell : public ui::TableViewCell, public QLYUsersTableViewCellTheming {
public:
    explicit QLYUsersTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   std::string reuseIdentifier = {});

    const std::shared_ptr<ui::ImageView>& userFoto() const { return userFoto_; }
    std::shared_ptr<ui::Label> userName;

    // The name and, once fetched, the photo.
    void setDataModel(const std::shared_ptr<QLYUserDataModel>& user);
    void setUserNameFont(gfx::FontPtr font) override;
    void setUserNameColor(gfx::Color color) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> userFoto_;
};

class QLYDefaultUsersTableContentView : public QLYBasicView {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYDefaultUsersTableContentView(Private, const gfx::Rect& frame = {}) : QLYBasicView(frame) {}
    static std::shared_ptr<QLYDefaultUsersTableContentView> make();

    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<QLYLoginAppVersionView>& appVersionView() const { return appVersionView_; }

    // Sets the strip's version and lays the strip out at once.
    void setAppVersionText(const std::string& text);
    // Nothing when the bar already is so; animated, the new layout takes 1.0 s.
    void setSearchBarVisible(bool visible, bool animated);
    bool isSearchBarVisible() const;
    void layoutSubviews() override;

private:
    std::shared_ptr<QLYLoginAppVersionView> appVersionView_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::TableView> tableView_;
};

class QLYDefaultUsersTableView : public QLYBasicView, public QLYUsersTableViewInterface {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYDefaultUsersTableView(Private, const gfx::Rect& frame = {}) : QLYBasicView(frame) {}
    static std::shared_ptr<QLYDefaultUsersTableView> make();

    void setAppVersionText(const std::string& text) override { usersTableContentView_->setAppVersionText(text); }
    void setSearchBarVisible(bool visible, bool animated) override {
        usersTableContentView_->setSearchBarVisible(visible, animated);
    }
    // The bar's top item's title view takes touches and the recogniser; nothing without one.
    void addTapGestureRecognizerForNavigationTitleView(const ui::GestureRecognizerPtr& recognizer) override;
    // Always animated.
    void setNavigationBarVisible(bool visible, bool animated) override;
    std::shared_ptr<ui::SearchBar> searchBar() const override { return usersTableContentView_->searchBar(); }
    std::shared_ptr<ui::TableView> tableView() const override { return usersTableContentView_->tableView(); }

    const std::shared_ptr<QLYDefaultUsersTableContentView>& usersTableContentView() const {
        return usersTableContentView_;
    }
    const std::shared_ptr<QLYNavigationBarContainerView>& containerView() const { return containerView_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<QLYDefaultUsersTableContentView> usersTableContentView_;
    std::shared_ptr<QLYNavigationBarContainerView> containerView_;
};

}  // namespace qly
