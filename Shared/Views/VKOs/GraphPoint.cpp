/*
 * Stamps a default-made point with the current time; its value stays 0.
 */
#include "Shared/Views/VKOs/GraphPoint.h"

namespace vko {

GraphPoint::GraphPoint() : time(base::Date::now()) {}

}  // namespace vko
