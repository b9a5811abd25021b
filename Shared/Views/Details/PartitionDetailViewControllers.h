#pragma once
// The details of a logical partition (scene "logicalPartitionsDetail") and of a virtual I/O server
// (scene "zumrDetail"): one section, "Main Information", with the name, ID and type.

#include "Shared/Views/Details/DetailTableViewController.h"
#include "Shared/Views/Lists/SceneInputs.h"

namespace vko {

class PartitionDetailViewController : public DetailTableViewController, public SceneInputsReceiver {
public:
    static constexpr const char* CellIdentifier = "lparInfo";

    void viewDidLoad() override;
    void populatePartitionDetails();

    void receiveSceneInputs(const SceneInputs& inputs) override { rootXML = inputs.rootXML; }

    xml::Element rootXML;

protected:
    PartitionDetailViewController(const char* screenTitle, const char* instantiationLine, const char* populateLine);

private:
    const char* screenTitle_;
    const char* instantiationLine_;
    const char* populateLine_;  // none: populating logs nothing
};

class LPDetailViewController : public PartitionDetailViewController {
public:
    static constexpr const char* SceneIdentifier = "logicalPartitionsDetail";
    LPDetailViewController();
};

class ZUMRDetailViewController : public PartitionDetailViewController {
public:
    static constexpr const char* SceneIdentifier = "zumrDetail";
    ZUMRDetailViewController();
};

}  // namespace vko
