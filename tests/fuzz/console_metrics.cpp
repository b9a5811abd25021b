// The console's performance screen: any metrics document an appliance sends (JSON) gives the plot
// of either segment, one x label and one entry per series for each plotted sample, and the screen
// shows it (its chart, the last sample's values, the time stamps in its title) and draws.
#include "Platform/Components/Charts/LineChartView.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/SegmentedControl.h"
#include "Shared/Application/VKOLog.h"
#include "Shared/Views/Plots/KPXPlot.h"
#include "Shared/Views/Plots/KPXViewController.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vko::setLogSink([](const std::string&, const char*, int, const char*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static host::HeadlessHost host;
    static auto screen = [] {
        auto made = std::make_shared<vko::KPXViewController>();
        made->view()->setFrame({0, 0, 320, 568});
        made->view()->layoutIfNeeded();
        // The chart's build-up runs to its end, so that draws show the whole plot.
        host.advance(3);
        return made;
    }();
    static auto canvas = gfx::Context::makeBitmap({320, 568}, 1, false);
    auto document = base::parseJSON(fuzzing::text(data, size));
    if (!document) return 0;
    const base::Value* system = base::dictionaryFor(*document, "systemUtil");
    const base::Value* samples = system ? base::find(*system, "utilSamples") : nullptr;
    for (long segment : {0L, 1L, 2L}) {
        auto plot = vko::kpxPlotFromSamples(samples ? *samples : base::Value(), segment);
        if (plot.data.dataSets.size() != 3) std::abort();
        for (const auto& set : plot.data.dataSets) {
            if (set.entries.size() != plot.data.xLabels.size()) std::abort();
        }
        if (segment == 2 && (!plot.data.xLabels.empty() || plot.lastValues)) std::abort();
        if (plot.lastValues && plot.data.xLabels.back() != std::to_string(samples->size() - 1)) std::abort();
    }
    for (long segment : {0L, 1L}) {
        if (auto segments = screen->typeSegmentedControl.lock()) segments->setSelectedSegmentIndex(segment);
        screen->showMetrics(*document);
        screen->view()->layer()->renderInContext(*canvas);
    }
    return 0;
}
