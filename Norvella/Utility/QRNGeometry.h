#pragma once
// Plain geometry in points, double precision.

namespace qrn {

struct QRNPoint {
    double x = 0;
    double y = 0;
};

struct QRNSize {
    double width = 0;
    double height = 0;
};

struct QRNRect {
    QRNPoint origin;
    QRNSize size;
};

QRNRect QRNRectFromEdges(double top, double left, double bottom, double right);
// Half the difference of the widths (heights), rounded in single precision, halves away from zero.
double QRNHorizontalCenteringOffset(const QRNRect& outer, const QRNRect& inner);
double QRNVerticalCenteringOffset(const QRNRect& outer, const QRNRect& inner);
double QRNDistanceBetweenPoints(const QRNPoint& a, const QRNPoint& b);

}  // namespace qrn
