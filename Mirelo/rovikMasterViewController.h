#pragma once
// The list: one section of entries, newest first, with Edit at the left of the bar and Add at the
// right. A chosen entry goes to the detail screen: beside the list on a pad, through the
// "showDetail" segue on a phone.

#include "Mirelo/rovikDetailViewController.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/TableViewController.h"

#include <memory>
#include <vector>

namespace mirelo {

class rovikMasterViewController : public ui::TableViewController {
public:
    const std::vector<base::ObjectPtr>& objects() const { return objects_; }
    // Beside the list on a pad; none on a phone.
    std::shared_ptr<rovikDetailViewController> detailViewController() const { return detailViewController_.lock(); }
    void setDetailViewController(std::shared_ptr<rovikDetailViewController> detail) {
        detailViewController_ = std::move(detail);
    }

    void awakeFromNib() override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    // The Add button's action: a new entry stamped now, at the top of the list.
    void insertNewObject(ui::BarButtonItem& sender);

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const base::ObjectPtr& sender) override;

private:
    // The entry of a row, none for a row the list does not have.
    base::ObjectPtr objectAt(const ui::IndexPath& indexPath) const;

    std::vector<base::ObjectPtr> objects_;
    // The split view owns the detail screen; holding it here too would close a cycle through the
    // detail's popover, which holds this list.
    std::weak_ptr<rovikDetailViewController> detailViewController_;
};

}  // namespace mirelo
