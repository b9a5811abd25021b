/*
 * Lays out six fixed rows once, in the constructor, and refills their labels and charts each time
 * the screen appears. viewDidAppear hides the figures, starts the spinners and sets waiting_.
 * fetchEnded runs at once and again on each VKOFetchDidEndNotification; when no record has a fetch
 * outstanding it clears the flag and queues createDashboard on the main queue. That sums the
 * records' feeds into local tallies, writes the labels and chart data, and finally swaps the
 * spinners for the content.
 */
#include "Shared/Views/Dashboard/DashboardTableViewController.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"

namespace vko {

namespace {

// The overview row must hold its columns, which start at 38 and are 66 high, so they end at 104 of
// 110. A caption label ends at 32 of 36.
constexpr double OverviewRowHeight = 110;
constexpr double CaptionRowHeight = 36;
constexpr double SpacerRowHeight = 8;

// The text doubles as the accessibility label. The three count labels start with an empty one,
// which createDashboard replaces once there are figures.
std::shared_ptr<ui::Label> dashboardLabel(const std::string& text, double size, gfx::Color color,
                                          gfx::TextAlignment alignment = gfx::TextAlignment::Left) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(systemFontOfSize(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setAccessibilityLabel(text);
    return label;
}

// A row without selection highlight. Used bare, it is the spacer between the two chart blocks.
ui::TableViewCellPtr plainRow() {
    auto cell = ui::TableViewCell::make();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

// createDashboard passes the same tally for one appliance after another, so the states accumulate
// over the whole list.
void countStates(const Feed& feed, const char* kind, StateTally& counts) {
    for (const auto& [state, count] : feed.figures(kind).states) addStateCount(counts, state, count);
}

// A pie row: the chart fills it, its indicator spins in its middle.
ui::TableViewCellPtr chartRow(const std::shared_ptr<charts::PieChartView>& chart,
                              const std::shared_ptr<ui::ActivityIndicatorView>& indicator) {
    auto cell = plainRow();
    auto content = cell->contentView();
    // The bounds here are those of a fresh cell, not of the final row. The flexible width and
    // height let the chart grow with the row once the table sizes it.
    chart->setFrame(content->bounds());
    chart->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    content->addSubview(chart);
    // With all four margins flexible and the size fixed, the spinner stays in the middle as the
    // row grows.
    indicator->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                   ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    indicator->setCenter({content->bounds().width() / 2, content->bounds().height() / 2});
    // Added after the chart so that it lies above it.
    content->addSubview(indicator);
    return cell;
}

}  // namespace

// Creates the views and puts them in rows 0 to 5: overview, caption, chart, spacer, caption,
// chart. heightForRowAtIndexPath chooses heights by these numbers, so a row added or moved here
// needs a change there too.
DashboardTableViewController::DashboardTableViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {
    const gfx::Color caption = gfx::Color::grayColor();
    VKOOverviewLabel = dashboardLabel("VKO Overview", 17, gfx::Color::blackColor());
    managedSystemLabel = dashboardLabel("Managed Systems", 17, gfx::Color::blackColor());
    lparLabel = dashboardLabel("Logical Partitions", 17, gfx::Color::blackColor());
    vkoOnlineStatus = dashboardLabel("VKOs Online", 11, caption, gfx::TextAlignment::Center);
    attentionLEDStatus = dashboardLabel("Attention LEDs", 11, caption, gfx::TextAlignment::Center);
    totalEventsStatus = dashboardLabel("Serviceable Events", 11, caption, gfx::TextAlignment::Center);
    vkoOnlineCount = dashboardLabel("", 26, dashboardBlue(), gfx::TextAlignment::Center);
    attentionLEDCount = dashboardLabel("", 26, dashboardOrange(), gfx::TextAlignment::Center);
    totalEventsCount = dashboardLabel("", 26, dashboardRed(), gfx::TextAlignment::Center);
    manSysLoadingIndicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    lParLoadingIndicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    manSysPieChart = std::make_shared<charts::PieChartView>();
    lparPieChart = std::make_shared<charts::PieChartView>();
    manSysPieChart->setAccessibilityLabel("Managed Systems Chart");
    lparPieChart->setAccessibilityLabel("Logical Partitions Chart");

    auto overview = plainRow();
    auto content = overview->contentView();
    // This is the fresh cell's width. The frames below are computed from it once, and the
    // autoresizing masks adapt them to the real width later.
    double width = content->bounds().width();
    VKOOverviewLabel->setFrame({15, 8, width - 30, 24});
    VKOOverviewLabel->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    content->addSubview(VKOOverviewLabel);
    // The two arrays pair by index: counts[i] sits above captions[i] in column i. With a width of
    // 300 the columns start at 0, 100 and 200, each count takes 0 to 38 of its column's height,
    // and each caption 40 to 58.
    const std::shared_ptr<ui::Label> captions[] = {vkoOnlineStatus, attentionLEDStatus, totalEventsStatus};
    const std::shared_ptr<ui::Label> counts[] = {vkoOnlineCount, attentionLEDCount, totalEventsCount};
    for (int i = 0; i < 3; ++i) {
        // Three equal columns that keep their share of the width.
        auto column = std::make_shared<ui::View>(gfx::Rect{width * i / 3, 38, width / 3, 66});
        column->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleLeftMargin |
                                    ui::ViewAutoresizingFlexibleRightMargin);
        counts[i]->setFrame({0, 0, width / 3, 38});
        captions[i]->setFrame({4, 40, width / 3 - 8, 18});
        // A long caption in a narrow column shrinks instead of being cut, down to 0.7 of its size:
        // 11 points may become 7.7.
        captions[i]->setAdjustsFontSizeToFitWidth(true);
        captions[i]->setMinimumScaleFactor(0.7);
        for (const auto& label : {counts[i], captions[i]}) {
            label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
            column->addSubview(label);
        }
        content->addSubview(column);
    }
    auto captionRow = [](const std::shared_ptr<ui::Label>& label) {
        auto cell = plainRow();
        label->setFrame({15, 8, cell->contentView()->bounds().width() - 30, 24});
        label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        cell->contentView()->addSubview(label);
        return cell;
    };
    // One section without a header. The order of this list gives the row numbers that
    // heightForRowAtIndexPath tests.
    setStaticSections({{std::nullopt,
                        {overview, captionRow(managedSystemLabel), chartRow(manSysPieChart, manSysLoadingIndicator),
                         plainRow(), captionRow(lparLabel), chartRow(lparPieChart, lParLoadingIndicator)}}});
}

// Removal goes by the object's address, because a shared pointer to this object can no longer be
// made during destruction.
DashboardTableViewController::~DashboardTableViewController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

// Registers the observer here rather than in the constructor, since shared_from_this() needs an
// object that a shared pointer already owns.
void DashboardTableViewController::viewDidLoad() {
    setTitle("Dashboard");
    tableView()->setAllowsSelection(false);
    // The handler captures a weak pointer, so the closure itself does not keep the screen alive,
    // and a notification after its end does nothing.
    auto self = weakAs<DashboardTableViewController>();
    base::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(),
        [self](const base::Notification&) {
            if (auto s = self.lock()) s->fetchEnded();
        },
        VKOFetchDidEndNotification);
}

// The loading state must come before the wait. With no appliances, fetchEnded stops the spinners
// during the wait call itself; in the reverse order they would be started again afterwards and
// keep spinning.
void DashboardTableViewController::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    UILoadingContent();
    waitForRequestToEnd();
}

// The one list that both UILoadingContent and UIShowContent walk. A label added to the screen but
// not here would stay visible during the wait, showing old figures.
std::vector<std::shared_ptr<ui::Label>> DashboardTableViewController::labels() const {
    return {vkoOnlineStatus,  vkoOnlineCount,   attentionLEDStatus, attentionLEDCount, totalEventsStatus,
            totalEventsCount, VKOOverviewLabel, managedSystemLabel, lparLabel};
}

// Hides the contents but keeps the rows and their heights, so the layout does not jump when the
// figures appear. Figures from an earlier visit are out of sight until they are rebuilt.
void DashboardTableViewController::UILoadingContent() {
    manSysPieChart->setHidden(true);
    lparPieChart->setHidden(true);
    for (const auto& label : labels()) label->setHidden(true);
    for (const auto& indicator : {manSysLoadingIndicator, lParLoadingIndicator}) {
        indicator->setHidden(false);
        indicator->startAnimating();
    }
}

// Undoes UILoadingContent and plays the charts' opening animation. It has to follow setChartData,
// so that the animation runs on the new slices.
void DashboardTableViewController::UIShowContent() {
    for (const auto& indicator : {manSysLoadingIndicator, lParLoadingIndicator}) {
        indicator->stopAnimating();
        indicator->setHidden(true);
    }
    for (const auto& label : labels()) label->setHidden(false);
    for (const auto& chart : {manSysPieChart, lparPieChart}) {
        chart->setHidden(false);
        chart->animateXY(ChartAnimationDuration, ChartAnimationDuration, charts::Easing::EaseOutBack);
    }
}

// An empty list counts as ended (0 >= 0), which lets fetchEnded reach its branch for no
// appliances. With three records, two of them completed, 2 >= 3 is false and the wait goes on.
bool DashboardTableViewController::allFetchesEnded() const {
    auto list = RESTHandler::sharedInstance()->vkoList();
    size_t completed = 0;
    for (const auto& record : list) completed += record->completedFetch() ? 1 : 0;
    return completed >= list.size();
}

void DashboardTableViewController::waitForRequestToEnd() {
    // The wait is a flag: each refresh chain's end posts a notification, and the last one lets the
    // build run. Nothing blocks and nothing polls meanwhile.
    waiting_ = true;
    // Checks at once, because all refreshes may have ended before the screen appeared, and then no
    // further notification need come to start the build.
    fetchEnded();
}

// Runs for each notification and for the first check, but acts only during a wait and only when no
// refresh is outstanding. With three appliances still refreshing, the first two notifications
// return here and the third goes on.
void DashboardTableViewController::fetchEnded() {
    if (!waiting_ || !allFetchesEnded()) return;
    // Cleared before the build is queued, so that a later notification does not queue a second
    // build for the same wait.
    waiting_ = false;
    // With no appliances there is nothing to sum: the spinners go, and the labels and charts stay
    // hidden as UILoadingContent left them.
    if (RESTHandler::sharedInstance()->vkoList().empty()) {
        for (const auto& indicator : {manSysLoadingIndicator, lParLoadingIndicator}) {
            indicator->stopAnimating();
            indicator->setHidden(true);
        }
        return;
    }
    // The screen may be gone by the time the main queue runs the block; the weak pointer then
    // makes it do nothing.
    auto self = weakAs<DashboardTableViewController>();
    base::dispatch::async(base::dispatch::mainQueue(), [self] {
        if (auto dashboard = self.lock()) dashboard->createDashboard();
    });
}

// Reads the records and sums them from zero on each call, so repeated visits do not add up. The
// list is fetched anew here and may differ from the one that allFetchesEnded checked.
void DashboardTableViewController::createDashboard() {
    int online = 0;
    long leds = 0;
    long events = 0;
    StateTally systems, partitions;
    auto list = RESTHandler::sharedInstance()->vkoList();
    for (const auto& record : list) {
        // Only an appliance that answered its last refresh counts, and only with what it answered.
        if (!answeredLastRefresh(*record)) continue;
        ++online;
        leds += record->numMSLEDs();
        // A feed can be absent, which is skipped silently, or marked as not available, which is
        // logged. Either way the appliance still counts as online and adds nothing to this figure.
        // The two feeds below follow the same rule.
        if (auto feed = record->restDataEntry("ManagedSystem")) {
            if (feed->isNA()) {
                VKOLog("Managed Systems data isn't available for this VKO, was it loaded?");
            } else {
                countStates(*feed, "ManagedSystem", systems);
            }
        }
        if (auto feed = record->restDataEntry("LogicalPartition")) {
            if (feed->isNA()) {
                VKOLog("Logical partitions data isn't available for this VKO, was it loaded?");
            } else {
                countStates(*feed, "LogicalPartition", partitions);
            }
        }
        if (auto feed = record->restDataEntry("ServiceableEvent")) {
            if (feed->isNA()) {
                VKOLog("Serviceable data isn't available for this VKO, was it loaded?");
            } else {
                // Serviceable events are counted by entries, not by state, since only their sum is
                // shown.
                events += static_cast<long>(feed->figures("ServiceableEvent").entries);
            }
        }
    }
    // The second number is the whole list, including appliances that did not answer: two answers
    // out of three give "2 / 3".
    vkoOnlineCount->setText(base::format("%i%@%i", online, std::string(" / "), static_cast<int>(list.size())));
    // The sums are long but "%i" takes an int, hence the casts.
    attentionLEDCount->setText(base::format("%i", static_cast<int>(leds)));
    totalEventsCount->setText(base::format("%i", static_cast<int>(events)));
    // What a screen reader says of each figure; tours find them by it.
    vkoOnlineCount->setAccessibilityLabel("VKOs online " + vkoOnlineCount->text().value_or(""));
    attentionLEDCount->setAccessibilityLabel("Attention LEDs " + attentionLEDCount->text().value_or(""));
    totalEventsCount->setAccessibilityLabel("Serviceable events " + totalEventsCount->text().value_or(""));
    setUpChart(*manSysPieChart);
    setUpChart(*lparPieChart);
    setChartData(*manSysPieChart, systems,
                 {dashboardBlue(), dashboardRed(), dashboardGreen(), dashboardGrey(), dashboardYellow()}, 12);
    setChartData(*lparPieChart, partitions,
                 {dashboardYellow(), dashboardGreen(), dashboardBlue(), dashboardGrey(), dashboardOrange()}, 10);
    // Comes last, so that the labels and charts appear only when all of them hold their new
    // values.
    UIShowContent();
}

// Sets the look that both pies share. It is called from the build and not from the constructor
// because the delegate comes from shared_from_this(). Repeating it on each build sets the same
// values again.
void DashboardTableViewController::setUpChart(charts::PieChartView& chart) {
    chart.setDelegate(std::dynamic_pointer_cast<charts::ChartViewDelegate>(shared_from_this()));
    chart.setDescriptionText("");
    chart.setUsePercentValues(false);
    chart.setDrawHoleEnabled(true);
    chart.setHoleTransparent(true);
    // The hole ends at 54% of the radius and the translucent circle at 58%, which leaves a thin
    // ring of 4% between the hole and the full slices.
    chart.setHoleRadiusPercent(0.54);
    chart.setTransparentCircleRadiusPercent(0.58);
    chart.setRotationAngle(0);
    chart.setRotationEnabled(true);
    chart.setRotationWithTwoFingers(true);
    chart.setDrawSliceText(false);
    auto& legend = chart.legend();
    legend.position = charts::LegendPosition::AboveChartLeft;
    legend.xEntrySpace = 0.8;
    legend.yEntrySpace = 0.8;
    legend.yOffset = 18;
}

// Turns a tally into one slice per state, in the tally's order. The font size differs by chart: 12
// for systems, 10 for partitions.
void DashboardTableViewController::setChartData(charts::PieChartView& chart, const StateTally& counts,
                                                const std::vector<gfx::Color>& colors, double fontSize) {
    charts::ChartData data;
    charts::DataSet set;
    set.label = "";
    // Colours are handed over as a plain list with no tie to a state's name, so a state's colour
    // depends on its place in the tally.
    set.colors = colors;
    // The index i links a slice to its name. A tally of Running 3 and Stopped 1 gives the labels
    // "Running", "Stopped" and the entries (3, 0) and (1, 1).
    for (size_t i = 0; i < counts.size(); ++i) {
        data.xLabels.push_back(counts[i].first);
        set.entries.push_back({static_cast<double>(counts[i].second), static_cast<long>(i)});
    }
    data.dataSets.push_back(std::move(set));
    // Counts as they are: 3 shows as "3".
    data.valueFormatter = charts::decimalFormatter(1);
    data.valueTextColor = gfx::Color::whiteColor();
    data.valueFont = gfx::Font::named("HelveticaNeue", fontSize);
    chart.setData(std::move(data));
    // Drops a slice highlighted by an earlier tap, whose index may not fit the new data.
    chart.highlightValues({});
}

// Chart rows scale with the screen's width: 320 / 1.2 is about 267 on a phone, 768 / 2.2 about 349
// on a pad. Rows 1 and 4 take the caption height at the end.
double DashboardTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row == 2 || indexPath.row == 5) {
        bool pad = sys::currentDeviceProfile().idiom == sys::UserInterfaceIdiom::Pad;
        return view()->bounds().width() / (pad ? 2.2 : 1.2);
    }
    if (indexPath.row == 0) return OverviewRowHeight;
    if (indexPath.row == 3) return SpacerRowHeight;
    return CaptionRowHeight;
}

}  // namespace vko
