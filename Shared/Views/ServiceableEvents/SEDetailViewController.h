#pragma once
// SEDetailViewController: one serviceable event: its main information (21 rows, three of them
// report times) and one section per field-replaceable unit. Built once from the element the list
// hands it; it neither fetches nor refreshes.

#include "Platform/Components/XML/Element.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Platform/UIKit/ViewController.h"
#include "Shared/Views/Lists/SceneInputs.h"

#include <optional>
#include <string>
#include <vector>

namespace vko {

// A report time (seconds since 1970 in text; unreadable counts as 0) as "hh:mm dd/MM" in the
// device's time zone.
std::string eventTimeText(const std::optional<std::string>& seconds);
// The sections of an event: rows of "label~value".
std::vector<std::vector<std::string>> eventDetailSections(const xml::Element& event);

class SEDetailViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public SceneInputsReceiver {
public:
    static constexpr const char* SceneIdentifier = "serviceableEventsDetail";
    static constexpr const char* CellIdentifier = "eventDetail";

    void receiveSceneInputs(const SceneInputs& inputs) override { rootXML = inputs.rootXML; }
    void loadView() override;
    void viewDidLoad() override;
    void populateEventDetails();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    xml::Element rootXML;
    std::shared_ptr<ui::TableView> tableView;
    // One entry per section: its rows.
    std::vector<std::vector<std::string>> tableData;
};

}  // namespace vko
