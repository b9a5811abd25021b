/*
 * Turns metric samples into three line series and the values of the last sample. The segment picks
 * a SegmentKeys table, which names the group inside "serverUtil", the three keys to read and the
 * series titles. For each sample the three values are read in the table's order and converted,
 * then appended to the series; a null among them drops the whole sample. The order total,
 * allocated, used holds for titles, keys, colours and lastValues alike, so they must be changed
 * together.
 */
#include "Shared/Views/Plots/KPXPlot.h"

#include "Shared/Application/VKOLog.h"

#include <string>

namespace vko {

namespace {

// titles and keys are parallel: the value read for keys[i] ends up in the series named titles[i].
// nullLine is a log format that takes the key.
struct SegmentKeys {
    const char* group;
    std::array<const char*, 3> titles;
    std::array<const char*, 3> keys;
    const char* nullLine;
};

const SegmentKeys ProcessorKeys{"processor",
                                {"Total Processors", "Processors Allocated", "Processors Used"},
                                {"totalProcUnits", "availableProcUnits", "utilizedProcUnits"},
                                "Processor KPX Information has a null value for key: %@"};
const SegmentKeys MemoryKeys{"memory",
                             {"Total Memory", "Memory Allocated", "Memory Used"},
                             {"totalMem", "availableMem", "assignedMemToLpars"},
                             "Memory KPX Information has a null value for key: %@"};

// The first element of a value list: none for JSON null, 0 for a missing key or list.
std::optional<float> firstSampleValue(const base::Value* group, const char* key) {
    // A null group, which stands for a missing "serverUtil" or group, falls through to the 0
    // below.
    const base::Value* list = group && group->is_object() ? base::find(*group, key) : nullptr;
    if (!list || !list->is_array() || list->empty()) return 0.0f;
    const base::Value& first = (*list)[0];
    // Null must be told apart before the number test, which would otherwise turn it into 0 and
    // plot it.
    if (first.is_null()) return std::nullopt;
    return first.is_number() ? first.get<float>() : 0.0f;
}

}  // namespace

KPXPlot kpxPlotFromSamples(const base::Value& samples, long segment) {
    KPXPlot plot;
    std::array<charts::DataSet, 3> series;
    // Anything but an array counts as no samples, and the result is then three series without
    // entries.
    size_t n = samples.is_array() ? samples.size() : 0;
    for (size_t i = 0; i < n; ++i) {
        const SegmentKeys* keys = segment == static_cast<long>(KPXSegment::Processor) ? &ProcessorKeys
                                  : segment == static_cast<long>(KPXSegment::Memory)  ? &MemoryKeys
                                                                                      : nullptr;
        if (!keys) continue;
        for (size_t s = 0; s < 3; ++s) series[s].label = keys->titles[s];
        const base::Value& sample = samples[i];
        const base::Value* server = sample.is_object() ? base::dictionaryFor(sample, "serverUtil") : nullptr;
        const base::Value* group = server ? base::dictionaryFor(*server, keys->group) : nullptr;
        std::array<float, 3> read{};
        const char* nullKey = nullptr;
        // Reading stops at the first null, so one log line names one key even if several are null.
        for (size_t k = 0; k < 3 && !nullKey; ++k) {
            auto value = firstSampleValue(group, keys->keys[k]);
            if (!value)
                nullKey = keys->keys[k];
            else
                read[k] = *value;
        }
        if (nullKey) {
            VKOLog(keys->nullLine, nullKey);
            continue;
        }
        // The processor's second key holds what is still free, so the allocated share is the
        // difference: a total of 16 with 6 available gives 10. The memory values are all divided
        // by 1000, so 65536 becomes 65.536.
        std::array<float, 3> values =
            keys == &ProcessorKeys ? std::array<float, 3>{read[0], read[0] - read[1], read[2]}
                                   : std::array<float, 3>{read[0] / 1000.0f, read[1] / 1000.0f, read[2] / 1000.0f};
        long x = static_cast<long>(i);
        plot.data.xLabels.push_back(std::to_string(i));
        for (size_t s = 0; s < 3; ++s) series[s].entries.push_back({values[s], x});
        // If the last sample was dropped above, this is not reached for it and lastValues stays
        // empty; an earlier sample does not take its place.
        if (i == n - 1) plot.lastValues = values;
    }
    const gfx::Color colors[3] = {gfx::Color::orangeColor(), gfx::Color::greenColor(), gfx::Color::blueColor()};
    // This runs whatever was plotted, so the chart data holds three data sets even without
    // samples.
    for (size_t s = 0; s < 3; ++s) {
        series[s].colors = {colors[s]};
        series[s].lineWidth = 1.0;
        series[s].circleRadius = 0;
        series[s].drawCircleHole = false;
        plot.data.dataSets.push_back(std::move(series[s]));
    }
    return plot;
}

}  // namespace vko
