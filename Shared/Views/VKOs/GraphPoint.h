#pragma once
// GraphPoint: one point of a plot, a time and a value.

#include "Platform/Foundation/Date.h"

#include <memory>

namespace vko {

class GraphPoint {
public:
    // Now, and the number 0.
    GraphPoint();
    GraphPoint(base::Date time, double value) : time(time), value(value) {}

    base::Date time;
    double value = 0;
};

}  // namespace vko
