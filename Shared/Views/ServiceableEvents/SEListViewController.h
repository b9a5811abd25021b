#pragma once
// SEListViewController: the serviceable events of one appliance ("ServiceableEvent" feed, schema
// "sem"): each row its approval state with the problem number, and its last report time; a search
// over that title; a tap opens the event's detail. Its pull keeps the spinner until the fetch ends.

#include "Shared/Views/Lists/FeedListViewController.h"

#include <string>
#include <vector>

namespace vko {

enum SECellTag : long { SETitleTag = 1, SETimeTag = 2 };

// "<ApprovalState> (#<problemNumber>)".
std::string serviceableEventTitle(const xml::Element& event);

class SEListViewController : public FeedListViewController {
public:
    static constexpr const char* SceneIdentifier = "serviceableEventsView";
    static constexpr const char* CellIdentifier = "serviceableEvent";

    SEListViewController();

    void fetchServiceableEvents() { fetchFirst(); }
    void filterContentForSearchText(const std::string& text, const std::string& scope) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::vector<xml::Element> SEList;
    std::vector<xml::Element> filteredSEList;

protected:
    Builder contentBuilder() override;
    void resetLists() override;
    void registerCells(ui::TableView& table) override;

private:
    const std::vector<xml::Element>& listOf(const ui::TableView& table) const;
};

}  // namespace vko
