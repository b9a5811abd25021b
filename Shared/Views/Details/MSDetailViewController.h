#pragma once
// MSDetailViewController: one managed system's details (scene "managedSystemInfo"), titled with its
// name: main information, model and serial, processors and memory. The reference-code row opens
// the maker's online documentation of that code in the system browser.

#include "Shared/Views/Details/DetailTableViewController.h"
#include "Shared/Views/Lists/SceneInputs.h"

#include <optional>
#include <string>

namespace vko {

// The app setting (Info.json) that holds the documentation's base address, ending in "/".
inline constexpr const char* ReferenceCodeDocumentationKey = "VKOReferenceCodeDocumentationURL";

// The documentation address of a reference code: the base address with the code percent-encoded
// as one path segment. None when the base is not an https address ending in "/" or the result
// would leave the base's host.
std::optional<std::string> referenceCodeDocumentationURL(const std::string& base, const std::string& code);

class MSDetailViewController : public DetailTableViewController, public SceneInputsReceiver {
public:
    static constexpr const char* SceneIdentifier = "managedSystemInfo";
    static constexpr const char* CellIdentifier = "msInformation";
    static constexpr long ReferenceCodeSection = 0;
    static constexpr long ReferenceCodeRow = 2;

    MSDetailViewController();

    void viewDidLoad() override;
    void populateSystemDetails();
    // The reference-code row opens its documentation; every row is deselected.
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void receiveSceneInputs(const SceneInputs& inputs) override { rootXML = inputs.rootXML; }

    xml::Element rootXML;

protected:
    void configureCell(ui::TableViewCell& cell, const ui::IndexPath& indexPath, const std::string& detail) override;
};

}  // namespace vko
