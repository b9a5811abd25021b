// The performance plot: the chart data of both segments from metrics samples (values, units, null
// and missing values, the last sample's labels), and the screen on the demo appliance and on a
// local appliance that rejects its document.
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Platform/UIKit/SegmentedControl.h"
#include "Shared/Views/Plots/KPXPlot.h"
#include "Shared/Views/Plots/KPXViewController.h"
#include "tests/Shared/Views/Details/ScreenTesting.h"
#include "tests/peers/LocalAppliance.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using screen_testing::ScreenTest;

// One sample's value groups; "null" and "-" (the key left out) stand as written.
std::string kpxSample(const std::vector<std::string>& processor, const std::vector<std::string>& memory) {
    // Writes one JSON object. Each value goes into an array of one, so "16" under the first key
    // gives "totalProcUnits":[16] and "null" gives [null]. The loop ends at the shorter of the
    // three keys and the values passed, so an empty list gives {} with every key missing.
    auto group = [](const char* const keys[3], const std::vector<std::string>& values) {
        std::string out;
        for (size_t k = 0; k < 3 && k < values.size(); ++k) {
            if (values[k] == "-") continue;
            // The comma depends on what has been written, not on k, because a "-" may have left
            // out the keys before this one. {"8", "-", "2"} gives two members with one comma
            // between them.
            if (!out.empty()) out += ",";
            out += std::string("\"") + keys[k] + "\":[" + values[k] + "]";
        }
        return "{" + out + "}";
    };
    // A value's position in the lists passed to kpxSample chooses its key: total, then available,
    // then the part in use. The memory keys below follow the same order, so a change of order here
    // changes the meaning of the values in the tests.
    static const char* const procKeys[3] = {"totalProcUnits", "availableProcUnits", "utilizedProcUnits"};
    static const char* const memKeys[3] = {"totalMem", "availableMem", "assignedMemToLpars"};
    return R"({"sampleInfo":{"timeStamp":"2024-03-05T09:03:30.000+01:00"},"serverUtil":{"processor":)" +
           group(procKeys, processor) + R"(,"memory":)" + group(memKeys, memory) + "}}";
}

// Joins the samples into a JSON array in the order given, so a sample's position in the list is
// the index the plot sees. Text that does not parse fails the test with that text shown, and an
// empty array is returned so that the caller can go on.
base::Value kpxSamples(const std::vector<std::string>& samples) {
    std::string text = "[";
    for (size_t i = 0; i < samples.size(); ++i) text += (i ? "," : "") + samples[i];
    auto parsed = base::parseJSON(text + "]");
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(base::Value::array());
}

// A set number past the end gives an empty list instead of a read out of bounds, so a missing
// series shows up as a failed comparison and not as a crash.
std::vector<charts::Entry> entriesOf(const charts::ChartData& data, size_t set) {
    return set < data.dataSets.size() ? data.dataSets[set].entries : std::vector<charts::Entry>{};
}

class KPXPlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink keeps the text of each log line and drops its other three arguments. It holds a
        // pointer to this fixture, so it must not outlive it.
        vko::setLogSink([this](const std::string& line, const char*, int, const char*) { lines.push_back(line); });
    }
    // Takes the sink away before the fixture is destroyed. Otherwise a later log call would write
    // into a vector that no longer exists.
    void TearDown() override { vko::setLogSink(nullptr); }
    std::vector<std::string> lines;
};

TEST_F(KPXPlotTest, TheLastSampleOfEachSegmentGivesTheLabelsAndThePlottedValues) {
    struct Case {
        long segment;
        // Given in the order of kpxSample's keys, and so not always what is plotted. For
        // processors the second series is the total less the available units, 16 - 4.5 = 11.5, and
        // memory values are divided by 1000, 262144 giving 262.144.
        std::vector<std::string> last;  // processor or memory values of the last sample
        std::array<float, 3> plotted;
        std::array<const char*, 3> labels;
        std::array<const char*, 3> titles;
    } cases[] = {
        {1,
         {"262144", "1024", "200000"},
         {262.144f, 1.024f, 200.0f},
         {"262.14", "1.02", "200.00"},
         {"Total Memory", "Memory Allocated", "Memory Used"}},
        {0,
         {"16", "4.5", "3.25"},
         {16.0f, 11.5f, 3.25f},
         {"16.00", "11.50", "3.25"},
         {"Total Processors", "Processors Allocated", "Processors Used"}},
        // A missing key reads as 0: the allocated value is the total.
        {0,
         {"8", "-", "2"},
         {8.0f, 8.0f, 2.0f},
         {"8.00", "8.00", "2.00"},
         {"Total Processors", "Processors Allocated", "Processors Used"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels[0]);
        std::vector<std::string> other = {"1", "1", "1"};
        // The first sample is the same in every case and differs from the last, so labels taken
        // from the wrong sample would not match. The group that is not under test holds ones in
        // the last sample, which would also show if the wrong segment were read.
        auto samples = kpxSamples({kpxSample({"4", "1", "1"}, {"4000", "1000", "1000"}),
                                   c.segment == 0 ? kpxSample(c.last, other) : kpxSample(other, c.last)});
        auto plot = vko::kpxPlotFromSamples(samples, c.segment);
        EXPECT_EQ(plot.data.xLabels, (std::vector<std::string>{"0", "1"}));
        ASSERT_EQ(plot.data.dataSets.size(), 3u);
        // Has to stop the test when there are no last values, because the loop below dereferences
        // them.
        ASSERT_TRUE(plot.lastValues);
        const gfx::Color colors[3] = {gfx::Color::orangeColor(), gfx::Color::greenColor(), gfx::Color::blueColor()};
        for (size_t s = 0; s < 3; ++s) {
            const auto& set = plot.data.dataSets[s];
            EXPECT_EQ(set.label, c.titles[s]);
            ASSERT_EQ(set.entries.size(), 2u);
            // An entry is a value and then its x index, so the last of the two samples stands at
            // index 1.
            EXPECT_EQ(set.entries[1], (charts::Entry{c.plotted[s], 1}));
            // The last values are plain numbers, and the label text comes from rounding them to
            // two decimals: 262.144 becomes "262.14" and 1.024 becomes "1.02".
            EXPECT_EQ(base::format("%.02f", (*plot.lastValues)[s]), c.labels[s]);
            EXPECT_EQ(set.colors, std::vector<gfx::Color>{colors[s]});
            EXPECT_EQ(set.lineWidth, 1.0);
            EXPECT_EQ(set.circleRadius, 0.0);
            EXPECT_FALSE(set.drawCircleHole);
        }
    }
    // Covers the case with the missing key too: a key that is left out reads as 0 without a log
    // line, unlike a key whose value is null.
    EXPECT_TRUE(lines.empty());
}

TEST_F(KPXPlotTest, ASampleWithANullIsSkippedAndTheOthersKeepTheirIndexes) {
    // Sample 1 has one null and sample 2 has two, so on the memory segment samples 0 and 3 remain.
    // Their x labels stay "0" and "3" and are not renumbered, which leaves a gap where the skipped
    // samples were.
    auto samples = kpxSamples(
        {kpxSample({"1", "1", "1"}, {"3000", "1000", "1000"}), kpxSample({"1", "1", "1"}, {"3000", "null", "1000"}),
         kpxSample({"1", "1", "1"}, {"null", "1000", "null"}), kpxSample({"1", "1", "1"}, {"6000", "2000", "3000"})});
    auto plot = vko::kpxPlotFromSamples(samples, 1);
    EXPECT_EQ(plot.data.xLabels, (std::vector<std::string>{"0", "3"}));
    // Series 2 is the used memory, divided by 1000: 1000 at index 0 gives 1.0 and 3000 at index 3
    // gives 3.0.
    EXPECT_EQ(entriesOf(plot.data, 2), (std::vector<charts::Entry>{{1.0f, 0}, {3.0f, 3}}));
    // One line for each skipped sample. Sample 2 has a null total and a null assigned value, yet
    // just the total is named, so the first null found ends the look at that sample.
    EXPECT_EQ(lines, (std::vector<std::string>{"Memory KPX Information has a null value for key: availableMem",
                                               "Memory KPX Information has a null value for key: totalMem"}));
    // The processor values of the same samples have no nulls.
    EXPECT_EQ(vko::kpxPlotFromSamples(samples, 0).data.xLabels.size(), 4u);

    lines.clear();
    // The null is now in the last sample. Sample 0 is still plotted, but its values do not stand
    // in for the last ones: lastValues speaks of the last sample in the list, not of the last one
    // plotted. The empty memory groups do not matter, as segment 0 reads the processor group.
    auto lastNull =
        vko::kpxPlotFromSamples(kpxSamples({kpxSample({"2", "1", "1"}, {}), kpxSample({"null", "1", "1"}, {})}), 0);
    EXPECT_FALSE(lastNull.lastValues) << "the labels keep their texts";
    EXPECT_EQ(lastNull.data.xLabels, std::vector<std::string>{"0"});
    EXPECT_EQ(lines, std::vector<std::string>{"Processor KPX Information has a null value for key: totalProcUnits"});
}

TEST_F(KPXPlotTest, NoSamplesOrAnotherSegmentGiveThreeEmptyUntitledSeries) {
    // A good sample, used with segment -1, so that the empty result in that case comes from the
    // segment and not from the samples.
    auto some = kpxSamples({kpxSample({"1", "1", "1"}, {"1", "1", "1"})});
    struct Case {
        const char* what;
        base::Value samples;
        long segment;
    } cases[] = {
        {"no sample list", base::Value(), 0}, {"an empty list", base::Value::array(), 1}, {"no segment", some, -1}};
    for (const auto& c : cases) {
        auto plot = vko::kpxPlotFromSamples(c.samples, c.segment);
        EXPECT_TRUE(plot.data.xLabels.empty()) << c.what;
        // The three series are there even with nothing to plot, so code that reads them by
        // position needs no special case for an empty result.
        ASSERT_EQ(plot.data.dataSets.size(), 3u) << c.what;
        for (const auto& set : plot.data.dataSets) {
            EXPECT_EQ(set.label, "") << c.what;
            EXPECT_TRUE(set.entries.empty()) << c.what;
        }
        EXPECT_FALSE(plot.lastValues) << c.what;
    }
}

TEST(KPXTimes, TheAppliancesTimesReadAndOthersDoNot) {
    // Each one that reads is 08:03:30 UTC on 5 March 2024.
    struct Case {
        const char* text;
        bool reads;
    } cases[] = {{"2024-03-05T09:03:30.GMT+01:00", true},
                 {"2024-03-05T04:33:30.GMT-03:30", true},
                 {"2024-03-05T08:03:30.GMT", true},
                 {"2024-03-05T08:03:30.Z", true},
                 {"2024-03-05T09:03:30.000+01:00", true},
                 {"2024-03-05T08:03:30.000Z", true},
                 {"2024-03-05T09:03:30+01:00", false},
                 {"2024-03-05T09:03:30.GMT+01:00 ", false},
                 {"2024-03-05T09:03:30.CET", false},
                 {"2024-03-05", false},
                 {"", false}};
    // The instant that the readable texts must match. 09:03:30 at +01:00 less one hour, and
    // 04:33:30 at -03:30 plus three and a half hours, both give 08:03:30 UTC. A text fails without
    // the part after the dot, with a trailing space, or with a zone name such as CET.
    auto expected = vko::KPXViewController::dateFromString("2024-03-05T08:03:30.000Z");
    ASSERT_TRUE(expected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto date = vko::KPXViewController::dateFromString(c.text);
        EXPECT_EQ(date.has_value(), c.reads);
        // Guards the dereference. A text that reads when it should not, or the reverse, has
        // already failed in the check above.
        if (date && c.reads) {
            EXPECT_EQ(*date, *expected);
        }
    }
}

class KPXScreen : public ScreenTest {
protected:
    // Pushes the plot screen with its three inputs set. Without a name sysName stays empty, and
    // the header title is then the empty string.
    std::shared_ptr<vko::KPXViewController> show(const vko::VKOPtr& record,
                                                 std::optional<std::string> name = std::nullopt) {
        return push<vko::KPXViewController>("kpxDataView", [&](auto& screen) {
            screen.vko = record;
            screen.systemID = "6018366c-f658-47a7-9ed3-4fe53a096533";
            screen.sysName = name;
        });
    }
    // Gives the three value labels in the order total, allocated, used. The screen holds them
    // weakly and the pointers are not checked here, so its view must be loaded and alive when this
    // is called.
    static std::vector<std::string> valueTexts(const vko::KPXViewController& screen) {
        std::vector<std::string> texts;
        for (const auto& label : {screen.totalLabel, screen.allocatedLabel, screen.usedLabel})
            texts.push_back(label.lock()->text().value_or(""));
        return texts;
    }
    // Until the chart has data whose first series has that title.
    static bool plotted(const vko::KPXViewController& screen, const std::string& title) {
        // The title tells which segment's answer has arrived. Waiting for just any data would end
        // at once after a change of segment, while the chart may still hold the series of the one
        // before.
        return peers::runMainLoopUntil([&] {
            const auto& sets = screen.chartView.lock()->data().dataSets;
            return !sets.empty() && sets[0].label == title;
        });
    }
};

TEST_F(KPXScreen, TheDemoPlotsProcessorsThenMemoryWhenTheSegmentChanges) {
    auto screen = show(makeRecord("Demo VKO", "127.0.0.1", true));
    ASSERT_TRUE(screen);
    EXPECT_EQ(headerTitleOf(*screen), "") << "opened without a name";
    ASSERT_TRUE(plotted(*screen, "Total Processors"));
    auto chart = screen->chartView.lock();
    EXPECT_FALSE(chart->isHidden());
    EXPECT_TRUE(screen->fetchingLabel.lock()->isHidden());
    EXPECT_FALSE(screen->totalLabel.lock()->isHidden());
    EXPECT_EQ(valueTexts(*screen), (std::vector<std::string>{"16.00", "11.50", "3.25"}));
    EXPECT_EQ(chart->noDataText(), "No performance data available.");
    EXPECT_FALSE(chart->rightAxis().enabled);
    const std::string subtitle = headerSubtitleOf(*screen);
    // The subtitle is the start time, " - " and the end time. "(null)" takes the place of a time
    // that could not be read, so its absence shows that both were.
    EXPECT_NE(subtitle.find(" - "), std::string::npos) << subtitle;
    EXPECT_EQ(subtitle.find("(null)"), std::string::npos) << subtitle;
    EXPECT_EQ(headerTitleOf(*screen), "");
    host->advance(4);
    snapshot("kpxDataView");

    // A tap on the memory segment fetches again.
    auto segments = screen->typeSegmentedControl.lock();
    // The bounds are converted to window coordinates because the tap is given as a point in the
    // window. Three quarters of the width lies in the right half of the control, which is the
    // memory segment, index 1.
    auto frame = segments->convertRectToView(segments->bounds(), nullptr);
    ASSERT_TRUE(
        host->tap(gfx::Point{frame.origin.x + frame.size.width * 0.75, frame.origin.y + frame.size.height / 2}));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_TRUE(chart->isHidden()) << "loading";
    ASSERT_TRUE(plotted(*screen, "Total Memory"));
    EXPECT_EQ(valueTexts(*screen)[0], "262.14");
    host->advance(4);
    snapshot("kpxDataView-memory");
}

TEST_F(KPXScreen, AnUnreadableTimeShowsNullAndTheNameIsTheTitle) {
    auto screen = show(makeRecord("Demo VKO", "127.0.0.1", true), std::string("Halden-01"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(headerTitleOf(*screen), "Halden-01");
    ASSERT_TRUE(plotted(*screen, "Total Processors"));
    // The start time cannot be read, the end time can, and there are no samples. The document goes
    // straight to showMetrics after the demo's plot is in, so that the labels already hold values
    // that could be lost.
    auto document = base::parseJSON(
        R"({"systemUtil":{"utilInfo":{"startTimeStamp":"soon","endTimeStamp":"2024-03-05T09:15:00.000+01:00"},
                                        "utilSamples":[]}})");
    ASSERT_TRUE(document);
    screen->showMetrics(*document);
    EXPECT_EQ(headerTitleOf(*screen), "Halden-01");
    // Searching backwards from position 0 finds the text just at the very start, so this tests a
    // prefix. The next check shows that the end time was read, without fixing how it is written.
    EXPECT_EQ(headerSubtitleOf(*screen).rfind("(null) - ", 0), 0u) << headerSubtitleOf(*screen);
    EXPECT_NE(headerSubtitleOf(*screen), "(null) - (null)");
    EXPECT_TRUE(screen->chartView.lock()->data().xLabels.empty());
    EXPECT_EQ(valueTexts(*screen), (std::vector<std::string>{"16.00", "11.50", "3.25"}))
        << "no last sample: labels kept";
}

// An appliance writes its times as "2024-03-05T09:03:30.GMT+01:00": the subtitle shows them as
// the demo's ISO times of the same instants show.
TEST_F(KPXScreen, TheAppliancesGMTTimesShowInTheSubtitle) {
    auto demo = show(makeRecord("Demo VKO", "127.0.0.1", true));
    ASSERT_TRUE(demo);
    ASSERT_TRUE(plotted(*demo, "Total Processors"));
    // The expected text comes from the demo screen and is not written out here, so the test does
    // not depend on how the subtitle formats a time.
    const std::string expected = headerSubtitleOf(*demo);
    // If neither form of time could be read, both subtitles would be the same "(null)" text and
    // the comparison at the end would prove nothing.
    ASSERT_EQ(expected.find("(null)"), std::string::npos) << expected;

    peers::LocalAppliance appliance;
    auto document =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/ManagedSystem.json");
    ASSERT_TRUE(document);
    // Keeps the time of day and swaps the fraction for GMT: "T09:15:00.000+01:00" becomes
    // "T09:15:00.GMT+01:00". The instants stay the same.
    appliance.setMetricsDocument(
        std::regex_replace(*document, std::regex(R"((T\d\d:\d\d:\d\d)\.000\+01:00)"), "$1.GMT+01:00"));
    peers::LocalAppliance::Options accepted;
    auto record = makeRecord("Local", appliance.address(), false, accepted.username, accepted.password);
    auto token = vko::RESTHandler::sharedInstance()->login(record, true);
    // The login settles while the main loop runs, so the loop has to be turned here. The wait also
    // ends when the login is rejected, which is why the next line asks whether it was fulfilled.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !token.isPending(); }));
    ASSERT_TRUE(token.isFulfilled());
    auto screen = show(record, std::string("Halden-01"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(plotted(*screen, "Total Processors"));
    EXPECT_EQ(headerSubtitleOf(*screen), expected);
    host->advance(4);
    snapshot("kpxDataView-GMT");
}

TEST_F(KPXScreen, ARejectedDocumentShowsDashesAndAnEmptySubtitle) {
    peers::LocalAppliance appliance;
    appliance.setMetricsDocument(
        R"({"systemUtil": {"utilSamples": [{"sampleInfo": {"errorInfo": [{"errMsg": "Processing did not happen"}]}}]}})");
    peers::LocalAppliance::Options accepted;
    auto record = makeRecord("Local", appliance.address(), false, accepted.username, accepted.password);
    auto token = vko::RESTHandler::sharedInstance()->login(record, true);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !token.isPending(); }));
    ASSERT_TRUE(token.isFulfilled());
    // Built by hand and not through show(), so that the screen can be looked at after its view has
    // loaded and before the main loop has brought the answer. The inputs must be set before
    // view(), because loading the view starts the update.
    auto screen =
        std::dynamic_pointer_cast<vko::KPXViewController>(ui::Storyboard::storyboardWithName(vko::MainStoryboardName)
                                                              ->instantiateViewControllerWithIdentifier("kpxDataView"));
    ASSERT_TRUE(screen);
    screen->receiveSceneInputs(
        {.vko = record, .sysName = "Halden-01", .systemID = "6018366c-f658-47a7-9ed3-4fe53a096533"});
    screen->view();
    // The answer reaches the main thread only once its run loop runs.
    EXPECT_EQ(headerSubtitleOf(*screen), "updating...");
    EXPECT_TRUE(screen->chartView.lock()->isHidden());
    navigation()->pushViewController(screen, true);
    // The subtitle goes from "updating..." to empty when the document is turned down, so an empty
    // subtitle marks the end of the fetch.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return headerSubtitleOf(*screen).empty(); }));
    EXPECT_EQ(headerTitleOf(*screen), "Halden-01");
    EXPECT_EQ(valueTexts(*screen), (std::vector<std::string>(3, "-")));
    auto chart = screen->chartView.lock();
    EXPECT_FALSE(chart->isHidden());
    EXPECT_TRUE(chart->data().isEmpty());
    EXPECT_FALSE(screen->fetchingActivityView.lock()->isAnimating());
    // The errMsg inside the sample's errorInfo is what reaches the log, followed by the name of
    // the step that failed.
    EXPECT_TRUE(logged("Error: Processing did not happen - > fetchKPXData"));
    EXPECT_EQ(appliance.requestsTo("kpx/ManagedSystem/").size(), 2u);
    host->advance(4);
    snapshot("kpxDataView-rejected");
}

}  // namespace
