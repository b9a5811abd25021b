/*
 * Stateless arithmetic on rectangles and points; nothing is clamped, so edges in reverse order
 * give negative sizes.
 */
#include "Norvella/Utility/QRNGeometry.h"

#include <cmath>

namespace qrn {

QRNRect QRNRectFromEdges(double top, double left, double bottom, double right) {
    return QRNRect{{left, top}, {right - left, bottom - top}};
}

double QRNHorizontalCenteringOffset(const QRNRect& outer, const QRNRect& inner) {
    // Widths 101 and 50 give 25.5, rounded to 26; a wider inner rectangle gives a negative offset.
    return std::roundf(static_cast<float>((outer.size.width - inner.size.width) * 0.5));
}

double QRNVerticalCenteringOffset(const QRNRect& outer, const QRNRect& inner) {
    return std::roundf(static_cast<float>((outer.size.height - inner.size.height) * 0.5));
}

double QRNDistanceBetweenPoints(const QRNPoint& a, const QRNPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace qrn
