#pragma once
// The performance plot of a managed system from the samples of its metrics document
// ("systemUtil" / "utilSamples"): three series (total, allocated, used) of the processor or of the
// memory, one x label per plotted sample, and the last sample's three values.
//
// Only the first element of each value list is read; a sample whose first element of a tested
// key is JSON null is left out (one log line), a key that is missing reads as 0.

#include "Platform/Components/Charts/ChartData.h"
#include "Platform/Foundation/Value.h"

#include <array>
#include <optional>

namespace vko {

enum class KPXSegment : long { Processor = 0, Memory = 1 };

struct KPXPlot {
    charts::ChartData data;
    // Total, allocated and used of the last sample, when that sample was plotted.
    std::optional<std::array<float, 3>> lastValues;
};

// `segment` is the segment control's selection; any other segment plots nothing.
KPXPlot kpxPlotFromSamples(const base::Value& samples, long segment);

}  // namespace vko
