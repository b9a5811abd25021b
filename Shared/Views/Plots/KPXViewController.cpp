/*
 * Shows the processor or memory plot of one managed system, with the latest three values below it.
 * viewDidLoad and each change of the segment take the same path: startLoadingIndicators, then
 * fetchKPXData, which logs in, requests the document and returns to the main thread. There
 * showMetrics sets the time span and hands the samples to kpxPlotFromSamples, or showFailure puts
 * dashes in the value labels; both end in stopLoadingIndicators. The controls are held through
 * weak pointers that are locked at each use, as the view tree owns them.
 */
#include "Shared/Views/Plots/KPXViewController.h"

#include "Platform/Foundation/Format.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/SegmentedControl.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "Shared/Views/Lists/HeaderTitleView.h"
#include "Shared/Views/Plots/KPXPlot.h"

#include <algorithm>
#include <vector>

namespace vko {

namespace {

constexpr double KPXRowHeight = 26;
// The order of the rows, which matches the order of the values in KPXPlot::lastValues.
constexpr const char* KPXCaptions[3] = {"Total", "Allocated", "Used"};

std::shared_ptr<ui::Label> kpxLabel(const std::string& text, double size, gfx::TextAlignment alignment) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(systemFontOfSize(size));
    label->setTextAlignment(alignment);
    return label;
}

// Medium date and short time in the user's locale; "(null)" for no date.
std::string kpxShownTime(const std::optional<base::Date>& date) {
    if (!date) return "(null)";
    base::DateFormatter display;
    // The styles leave the pattern to the locale, unlike the fixed patterns used for parsing in
    // dateFromString.
    display.setDateStyle(base::DateFormatterStyle::Medium);
    display.setTimeStyle(base::DateFormatterStyle::Short);
    return display.stringFromDate(*date);
}

const base::Value& kpxMember(const base::Value& object, const char* key) {
    // A shared null value makes it possible to return a reference for a missing key. Lookups can
    // then be chained: a member of that null is again the null, with no check between the steps.
    static const base::Value none;
    const base::Value* found = object.is_object() ? base::find(object, key) : nullptr;
    return found ? *found : none;
}

}  // namespace

// Builds the view tree in code and leaves the frames to viewWillLayoutSubviews. Each control is
// added to root before its local pointer goes away, because the weak fields alone would not keep
// it alive.
void KPXViewController::loadView() {
    auto root = std::make_shared<ui::View>();
    root->setBackgroundColor(gfx::Color::whiteColor());

    auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Processor", "Memory"});
    // The index must be set before the first fetch returns, since it decides which group of the
    // document is plotted; 0 is KPXSegment::Processor.
    segments->setSelectedSegmentIndex(0);
    segments->setAccessibilityLabel("Plot Type");
    root->addSubview(segments);
    typeSegmentedControl = segments;

    auto chart = std::make_shared<charts::LineChartView>();
    chart->setAccessibilityLabel("Performance Chart");
    root->addSubview(chart);
    chartView = chart;

    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    root->addSubview(indicator);
    fetchingActivityView = indicator;
    auto fetching = kpxLabel("Fetching performance data...", 15, gfx::TextAlignment::Center);
    fetching->setTextColor(gfx::Color::grayColor());
    root->addSubview(fetching);
    fetchingLabel = fetching;

    // The same colours in the same order as the series in kpxPlotFromSamples, so the captions
    // serve as a key to the lines.
    const gfx::Color colors[3] = {gfx::Color::orangeColor(), gfx::Color::greenColor(), gfx::Color::blueColor()};
    // Pointers to the fields let one loop create the three rows and still fill the separately
    // named members.
    std::weak_ptr<ui::Label>* values[3] = {&totalLabel, &allocatedLabel, &usedLabel};
    std::weak_ptr<ui::ActivityIndicatorView>* indicators[3] = {&totalIndicator, &allocatedIndicator, &usedIndicator};
    for (int r = 0; r < 3; ++r) {
        captions_[r] = kpxLabel(KPXCaptions[r], 16, gfx::TextAlignment::Left);
        captions_[r]->setTextColor(colors[r]);
        root->addSubview(captions_[r]);
        // The dash stands until a plot delivers last values.
        auto value = kpxLabel("-", 16, gfx::TextAlignment::Right);
        value->setAccessibilityLabel(std::string(KPXCaptions[r]) + " Value");
        root->addSubview(value);
        *values[r] = value;
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
        root->addSubview(spinner);
        *indicators[r] = spinner;
    }
    setView(root);
}

void KPXViewController::viewWillLayoutSubviews() {
    auto bounds = view()->bounds();
    double w = bounds.size.width, h = bounds.size.height;
    // The layout is worked out from the bottom: three rows of 26 and a margin of 12. In a view 480
    // high the rows start at 480 - 78 - 12 = 390.
    double rowsTop = h - 3 * KPXRowHeight - 12;
    if (auto segments = typeSegmentedControl.lock()) segments->setFrame({10, 10, w - 20, 29});
    // The chart takes what remains between the segments, which end at 39, and the rows: with
    // rowsTop at 390 it is 390 - 49 - 6 = 335 high. The lower bound of 0 keeps the height from
    // going negative in a very low view.
    gfx::Rect chartFrame(5, 49, w - 10, std::max(0.0, rowsTop - 49 - 6));
    if (auto chart = chartView.lock()) chart->setFrame(chartFrame);
    gfx::Point middle(chartFrame.origin.x + chartFrame.size.width / 2,
                      chartFrame.origin.y + chartFrame.size.height / 2);
    // The spinner and its text are placed around the chart's centre, since they stand in for the
    // chart while it is hidden.
    if (auto indicator = fetchingActivityView.lock()) indicator->setCenter({middle.x, middle.y - 16});
    if (auto fetching = fetchingLabel.lock()) fetching->setFrame({10, middle.y + 4, w - 20, 22});
    std::weak_ptr<ui::Label> values[3] = {totalLabel, allocatedLabel, usedLabel};
    std::weak_ptr<ui::ActivityIndicatorView> indicators[3] = {totalIndicator, allocatedIndicator, usedIndicator};
    for (int r = 0; r < 3; ++r) {
        double y = rowsTop + r * KPXRowHeight;
        captions_[r]->setFrame({15, y, 120, KPXRowHeight});
        // The value ends 45 short of the right edge, which leaves a place for the spinner: in a
        // view 320 wide it spans 155 to 275 and the spinner's centre is at 295.
        if (auto value = values[r].lock()) value->setFrame({w - 15 - 30 - 120, y, 120, KPXRowHeight});
        if (auto spinner = indicators[r].lock()) spinner->setCenter({w - 15 - 10, y + KPXRowHeight / 2});
    }
}

void KPXViewController::viewDidLoad() {
    VKOLog("KPXViewController instantiation");
    // The target is added after the initial index was set in loadView, so from here on a change
    // made by the user starts a new fetch.
    if (auto segments = typeSegmentedControl.lock())
        segments->addTarget(sharedAs<KPXViewController>(), &KPXViewController::selectedSegmentedIndex,
                            ui::ControlEventValueChanged);
    setCustomNavigationBar();
    // The title view must exist before it gets its texts, so setCustomNavigationBar comes first.
    setHeaderTitle(screenTitle(), UpdatingSubtitle);
    // The indicators start before the fetch, so that its end, in showMetrics or showFailure, is
    // what stops them.
    startLoadingIndicators();
    fetchKPXData();

    // The chart is set up after the fetch has been started. The results arrive through a later
    // callback on the main thread, so these settings are in place when data is set.
    auto chart = chartView.lock();
    if (!chart) return;
    chart->setDelegate(std::dynamic_pointer_cast<charts::ChartViewDelegate>(shared_from_this()));
    chart->setDescriptionText("");
    chart->setNoDataText("No performance data available.");
    // Taps select nothing and no highlight lines are drawn, while dragging and zooming stay
    // available.
    chart->setHighlightPerTapEnabled(false);
    chart->setDrawHighlightIndicators(false);
    chart->setDragEnabled(true);
    chart->setScaleEnabled(true);
    chart->setPinchZoomEnabled(true);
    chart->setDrawGridBackground(false);
    auto& x = chart->xAxis();
    x.removeAllLimitLines();
    x.labelPosition = charts::XAxisLabelPosition::Bottom;
    x.spaceBetweenLabels = 1;
    x.drawGridLines = false;
    auto& left = chart->leftAxis();
    left.removeAllLimitLines();
    // The axis need not begin at 0, so small changes in large values stay visible.
    left.startAtZero = false;
    left.gridLineDashLengths = {5, 5};
    left.drawLimitLinesBehindData = true;
    // The series are read against the left axis alone.
    chart->rightAxis().enabled = false;
    chart->legend().form = charts::LegendForm::Line;
    chart->animateX(2.5, charts::Easing::EaseInOutQuart);
}

void KPXViewController::receiveSceneInputs(const SceneInputs& inputs) {
    vko = inputs.vko;
    // A missing ID becomes an empty string, while sysName is passed on as it came.
    systemID = inputs.systemID.value_or("");
    sysName = inputs.sysName;
}

// A change of segment fetches the document again; no earlier samples are kept to replot from.
void KPXViewController::selectedSegmentedIndex(ui::Control&) {
    startLoadingIndicators();
    fetchKPXData();
}

void KPXViewController::setCustomNavigationBar() {
    // The namespace is spelled out because the plain name would find this member function and not
    // the free one. The same holds in setHeaderTitle.
    vko::setCustomNavigationBar(*this);
    // Two dates with their times are wider than the title view: the subtitle shrinks to fit them.
    if (auto subtitle = headerSubtitleLabel(*this)) subtitle->setMinimumScaleFactor(0.7);
}

void KPXViewController::setHeaderTitle(const std::string& title, const std::string& subtitle) {
    vko::setHeaderTitle(*this, title, subtitle);
}

void KPXViewController::fetchKPXData() {
    if (!vko) return;
    auto client = RESTHandler::sharedInstance();
    // Local copies are captured by the callbacks, which run after this method has returned and
    // must not reach into the screen's fields.
    auto record = vko;
    auto system = systemID;
    // A weak pointer lets the screen go away during a request; the result is then dropped.
    auto self = weakAs<KPXViewController>();
    client->login(record, false)
        .then([client, record, system](const Token& token) {
            return client->fetchKPXDataForManagedSystem(system, record, token);
        })
        .thenOnMain(
            [self](const base::Value& document) {
                if (auto screen = self.lock()) screen->showMetrics(document);
                return std::string("OK");
            },
            [self](const promise::Reason& reason) {
                if (auto screen = self.lock()) screen->showFailure(reason);
            });
}

std::optional<base::Date> KPXViewController::dateFromString(const std::string& text) {
    // The appliance's own form ("2015-06-01T09:21:00.GMT+01:00", ".GMT"), the same with a "Z"
    // after the dot, and ISO with milliseconds.
    static const auto parsers = [] {
        std::vector<std::shared_ptr<base::DateFormatter>> made;
        for (const char* pattern :
             {"yyyy-MM-dd'T'HH:mm:ss.ZZZZ", "yyyy-MM-dd'T'HH:mm:ss.XXX", "yyyy-MM-dd'T'HH:mm:ss.SSSXXX"}) {
            auto parser = std::make_shared<base::DateFormatter>();
            parser->setDateFormat(pattern);
            // A fixed locale keeps the user's region and clock settings from changing how the
            // patterns are read.
            parser->setLocale("en_US_POSIX");
            made.push_back(parser);
        }
        return made;
    }();
    // The first pattern that fits decides. A text that fits none gives no date, which kpxShownTime
    // shows as "(null)".
    for (const auto& parser : parsers) {
        if (auto date = parser->dateFromString(text)) return date;
    }
    return std::nullopt;
}

void KPXViewController::showMetrics(const base::Value& document) {
    // A document without these members gives null values here and not an error: the times then
    // read "(null)" and the plot gets no samples.
    const base::Value& system = kpxMember(document, "systemUtil");
    const base::Value& info = kpxMember(system, "utilInfo");
    auto timeOf = [&info](const char* key) {
        const base::Value& text = kpxMember(info, key);
        // The type test comes first because get<std::string>() on a value that is not a string
        // would throw.
        return kpxShownTime(text.is_string() ? dateFromString(text.get<std::string>()) : std::nullopt);
    };
    setHeaderTitle(screenTitle(), base::format("%@ - %@", timeOf("startTimeStamp"), timeOf("endTimeStamp")));
    calculateGraphValuesFromJSON(kpxMember(system, "utilSamples"));
}

void KPXViewController::showFailure(const promise::Reason& reason) {
    VKOLog("Error: %@ - > %@", reason.description(), "fetchKPXData");
    if (auto indicator = fetchingActivityView.lock()) indicator->stopAnimating();
    // The dashes are set while the labels are still hidden; stopLoadingIndicators shows them
    // again.
    for (const auto& label : {totalLabel, allocatedLabel, usedLabel})
        if (auto shown = label.lock()) shown->setText("-");
    stopLoadingIndicators();
    // The empty subtitle takes away UpdatingSubtitle, which has stood there since viewDidLoad.
    setHeaderTitle(screenTitle(), "");
}

void KPXViewController::calculateGraphValuesFromJSON(const base::Value& samples) {
    auto segments = typeSegmentedControl.lock();
    // The segment is read when the data arrives, not when the fetch began, so the plot matches the
    // selection on display.
    auto plot =
        kpxPlotFromSamples(samples, segments ? segments->selectedSegmentIndex() : ui::SegmentedControl::NoSegment);
    if (plot.lastValues) {
        std::weak_ptr<ui::Label> labels[3] = {totalLabel, allocatedLabel, usedLabel};
        // Two decimals are shown, so a memory value of 65.536 reads "65.54".
        for (size_t r = 0; r < 3; ++r)
            if (auto label = labels[r].lock()) label->setText(base::format("%.02f", (*plot.lastValues)[r]));
    }
    if (auto chart = chartView.lock()) {
        // The chart data is moved out of plot, so nothing may read plot.data after this;
        // lastValues has been used above.
        chart->setData(std::move(plot.data));
        chart->setHidden(false);
    }
    stopLoadingIndicators();
}

// The counterpart of stopLoadingIndicators: what one hides the other shows. The chart and the
// value labels give way to the spinners, so old values are not seen during a fetch.
void KPXViewController::startLoadingIndicators() {
    if (auto chart = chartView.lock()) chart->setHidden(true);
    if (auto fetching = fetchingLabel.lock()) fetching->setHidden(false);
    if (auto indicator = fetchingActivityView.lock()) indicator->startAnimating();
    for (const auto& label : {totalLabel, allocatedLabel, usedLabel})
        if (auto shown = label.lock()) shown->setHidden(true);
    for (const auto& spinner : {totalIndicator, allocatedIndicator, usedIndicator})
        if (auto shown = spinner.lock()) shown->startAnimating();
}

// Called after success and after failure alike, so the chart is shown again in both cases; after a
// failure it holds whatever data it had before.
void KPXViewController::stopLoadingIndicators() {
    if (auto chart = chartView.lock()) {
        chart->setHidden(false);
        // The chart must be visible before it animates, and the new data has been set by then on
        // the success path.
        chart->animateX(3.0, charts::Easing::EaseInOutSine);
    }
    if (auto fetching = fetchingLabel.lock()) fetching->setHidden(true);
    if (auto indicator = fetchingActivityView.lock()) indicator->stopAnimating();
    for (const auto& spinner : {totalIndicator, allocatedIndicator, usedIndicator})
        if (auto shown = spinner.lock()) shown->stopAnimating();
    for (const auto& label : {totalLabel, allocatedLabel, usedLabel})
        if (auto shown = label.lock()) shown->setHidden(false);
}

}  // namespace vko
