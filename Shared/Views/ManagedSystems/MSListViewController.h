#pragma once
// MSListViewController: the managed systems of one appliance ("ManagedSystem" feed), one row each
// with a status picture, the name and the state; a search by name; a tap opens the system's menu
// (its information, performance plots or logical partitions).

#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Shared/Views/LayoutConstraint.h"
#include "Shared/Views/Lists/FeedListViewController.h"

#include <optional>
#include <string>
#include <vector>

namespace vko {

// The row: a status picture, the system's name (its left inset set by the constraint) and state.
class MSListCell : public ui::TableViewCell {
public:
    static constexpr const char* Identifier = "managedSystem";
    explicit MSListCell(std::string reuseIdentifier = Identifier);

    std::shared_ptr<ui::ImageView> statusImage;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> statusLabel;
    std::shared_ptr<LayoutConstraint> nameLeftConstraint;

    void layoutSubviews() override;
};

// The status picture of a state and attention LED: a state is bad when it contains "error" or
// "incomplete" (case-sensitive); the LED is on for exactly "true". None for neither.
struct MSStatus {
    std::optional<std::string> imageName;
    double nameInset;
};
MSStatus msStatusFor(const std::string& state, const std::string& ledState);

class MSListViewController : public FeedListViewController {
public:
    static constexpr const char* SceneIdentifier = "managedSystemsView";
    static constexpr double RowHeight = 60;
    inline static const std::vector<std::string> MenuItems = {"System Information", "Performance Monitoring",
                                                              "Logical Partitions"};

    MSListViewController();

    // The first fetch (on a global queue).
    void fetchManagedSystems() { fetchFirst(); }
    void filterContentForSearchText(const std::string& text, const std::string& scope) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // What the menu's item does for a system.
    void openMenuItem(long index, const xml::Element& system);

    std::vector<xml::Element> MSList;
    std::vector<xml::Element> filteredMSList;

protected:
    Builder contentBuilder() override;
    void resetLists() override;
    void registerCells(ui::TableView& table) override;

private:
    const std::vector<xml::Element>& listOf(const ui::TableView& table) const;
};

}  // namespace vko
