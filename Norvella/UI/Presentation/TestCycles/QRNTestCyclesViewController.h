#pragma once
// The testing service's test-cycle screens: the list of the cycles the login answer named, and
// the offline entry of a cycle's numeric ID when the users could not be identified. Both only hand
// the choice to their delegate, which closes the window. Main thread only (ui::ViewController's and ui::View's entries,
// which drive it, check it).

#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/TestCycles/QRNOfflineTestCycleViewControllerDelegate.h"
#include "Norvella/UI/Presentation/TestCycles/QRNTestCyclesViewControllerDelegate.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/Forward.h"
#include "Platform/UIKit/TableView.h"

#include <memory>
#include <optional>
#include <vector>

namespace qrn {

class QRNNavigationBarContainerView;
class QRNOfflineTestCycleViewController;
class QRNTestCycle;
class QRNTestCyclesViewController;
class QRNTextField;

class QRNTestCyclesView : public QRNBasicView {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNTestCyclesView(Private, const gfx::Rect& frame = {}) : QRNBasicView(frame) {}
    static std::shared_ptr<QRNTestCyclesView> make(const gfx::Rect& frame = {});
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    gfx::EdgeInsets edgeInsets() const { return {18, 20, 18, 20}; }
    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::TableView> tableView_;
};

class QRNTestCyclesViewController : public QRNBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    using TestCycles = std::vector<std::shared_ptr<QRNTestCycle>>;
    // initWithTestCycles:
    using injectionInitializer = di::Initializer<TestCycles>;
    explicit QRNTestCyclesViewController(TestCycles testCycles = {}) : testCycles(std::move(testCycles)) {}

    std::shared_ptr<QRNNavigationBarContainerView> castView();
    std::shared_ptr<QRNTestCyclesView> contentView();
    void loadView() override;
    void viewDidLoad() override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // The row stays selected: the delegate closes the window.
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    TestCycles testCycles;
    std::shared_ptr<QRNTestCyclesViewControllerDelegate> testCyclesDelegate;
};

class QRNOfflineTestCycleView : public ui::View {
    // Only make() builds one: the subviews join once the view is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    explicit QRNOfflineTestCycleView(Private, const gfx::Rect& frame = {}) : ui::View(frame) {}
    static std::shared_ptr<QRNOfflineTestCycleView> make();
    std::shared_ptr<QRNTextField> testCycleTextField;
    std::shared_ptr<ui::Label> descriptionLabel;
    gfx::EdgeInsets edgeInsets{20, 20, 20, 20};
    // The field's text as a decimal number; none when it is not one.
    std::optional<base::Value> testCycle() const;
    void layoutSubviews() override;
};

class QRNOfflineTestCycleViewController : public QRNBaseViewController {
public:
    std::shared_ptr<QRNNavigationBarContainerView> containerView();
    std::shared_ptr<QRNOfflineTestCycleView> offlineTestCycleView();
    void loadView() override;
    void viewDidAppear(bool animated) override;
    void configureNavigationBar(ui::NavigationBar& navigationBar);
    ui::BarButtonItemPtr reportButton();

    void didChangeTestCycleText();
    void didTapDoneButton();
    void didTapCancelButton();

    std::weak_ptr<QRNOfflineTestCycleViewControllerDelegate> delegate;
};

}  // namespace qrn
