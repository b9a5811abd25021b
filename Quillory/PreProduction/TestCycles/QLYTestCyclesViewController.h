#pragma once
// The testing service's test-cycle screens: the list of the cycles the login answer brought (pick
// one, then Done), and the entry of a cycle's ID when the users could not be identified (Done or
// Cancel). Both hand the chosen cycle to their delegate and close the SDK window themselves.
// Main thread only (ui::ViewController's and ui::View's entries, which drive it, check it).

#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/TableViewProtocols.h"
#include "Platform/UIKit/TextView.h"
#include "Quillory/PreProduction/TestCycles/QLYTestCyclesViewControllerDelegate.h"
#include "Quillory/PreProduction/Views/QLYBaseViewController.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"
#include "Quillory/Shared/Model/QLYSessionDescriptor.h"

#include <memory>
#include <optional>
#include <vector>

namespace qly {

// The title of the Done buttons: the host's own text for "Done", else "Done".
std::string QLYDoneButtonTitle();

class QLYTestCyclesView : public QLYBasicView {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYTestCyclesView(Private, const gfx::Rect& frame = {}) : QLYBasicView(frame) {}
    static std::shared_ptr<QLYTestCyclesView> make();
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::TableView> tableView_;
};

class QLYTestCyclesViewController : public QLYBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    using TestCycles = std::vector<std::shared_ptr<QLYTestCycle>>;
    // initWithTestCycles: (not empty)
    explicit QLYTestCyclesViewController(TestCycles testCycles);

    const TestCycles& testCycles() const { return testCycles_; }
    const std::shared_ptr<QLYTestCyclesView>& contentView() const { return contentView_; }
    const ui::BarButtonItemPtr& reportButton() const { return reportButton_; }
    const std::shared_ptr<QLYTestCycle>& selectedTestCycle() const { return selectedTestCycle_; }
    // The same cycle again changes nothing; otherwise Done is enabled exactly for a cycle, and the
    // chosen cycle's row carries the check mark.
    void setSelectedTestCycle(const std::shared_ptr<QLYTestCycle>& testCycle);

    // Kept (a counted reference): the QA mode handler, which does not keep the screen.
    std::shared_ptr<QLYTestCyclesViewControllerDelegate> testCyclesDelegate;

    void loadView() override;
    void doneButtonPressed();
    // Forgets the content view; the next loadView builds a new one.
    void viewDidUnload();

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void markCell(ui::TableViewCell& cell, const std::shared_ptr<QLYTestCycle>& cycle) const;

    std::shared_ptr<QLYTestCyclesView> contentView_;
    TestCycles testCycles_;
    std::shared_ptr<QLYTestCycle> selectedTestCycle_;
    ui::BarButtonItemPtr reportButton_;
};

// The label and the ID field of the entry screen.
class QLYOfflineTestCycleContentView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYOfflineTestCycleContentView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QLYOfflineTestCycleContentView> make();
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::TextView>& testCycleText() const { return testCycleText_; }
    // The text as a number of the current locale's decimal style; none when it is no number.
    std::optional<base::Value> testCycle() const;

    void layoutSubviews() override;
    // The offered width; the label's height for it plus the field and the margins.
    gfx::Size sizeThatFits(gfx::Size size) const override;

private:
    void build();
    double labelHeightForWidth(double width) const;

    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::TextView> testCycleText_;
};

// The entry content on a card, over the grey background, at the top.
class QLYOfflineTestCycleView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QLYOfflineTestCycleView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QLYOfflineTestCycleView> make();
    const std::shared_ptr<QLYOfflineTestCycleContentView>& contentView() const { return contentView_; }
    const std::shared_ptr<QLYBasicContainerView>& containerView() const { return containerView_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<QLYOfflineTestCycleContentView> contentView_;
    std::shared_ptr<QLYBasicContainerView> containerView_;
};

class QLYOfflineTestCycleViewController : public QLYBaseViewController, public ui::TextViewDelegate {
public:
    const std::shared_ptr<QLYOfflineTestCycleView>& contentView() const { return contentView_; }
    const ui::BarButtonItemPtr& reportButton() const { return reportButton_; }

    // Not kept.
    std::shared_ptr<QLYTestCyclesViewControllerDelegate> testCyclesDelegate() const {
        return testCyclesDelegate_.lock();
    }
    void setTestCyclesDelegate(std::weak_ptr<QLYTestCyclesViewControllerDelegate> delegate) {
        testCyclesDelegate_ = std::move(delegate);
    }

    void loadView() override;
    void doneButtonPressed();
    void cancelButtonPressed();
    // The ID field takes the focus back.
    void makeFirstResponder() override;
    // The field asks for the focus once more when it is on screen: while the view is being built it
    // is in no window yet, and the window has already asked its screens before this one was shown.
    void viewDidAppear(bool animated) override;
    void viewDidUnload();

    void textViewDidChange(ui::TextView& textView) override;

private:
    std::shared_ptr<QLYOfflineTestCycleView> contentView_;
    std::weak_ptr<QLYTestCyclesViewControllerDelegate> testCyclesDelegate_;
    ui::BarButtonItemPtr reportButton_;
};

}  // namespace qly
