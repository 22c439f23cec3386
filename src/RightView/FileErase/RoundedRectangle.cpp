#include "RightView/FileErase/RoundedRectangle.h"

#include <algorithm>

namespace RoundedRectangle {

QPainterPath bezierPathWithRoundedRect(const QRectF& rect, float radius, int corners)
{
    const QRectF r = rect.normalized();
    const double cut = std::clamp(double(radius), 0.0, std::min(r.width(), r.height()) / 2);
    const double d = 2 * cut;
    QPainterPath path;
    path.moveTo(r.left(), r.top() + cut);
    // Each corner: its quarter circle, swept clockwise on a y-down plane from the edge that leads
    // to it (Qt's angles: degrees from 3 o'clock, negative sweeps clockwise), or the point itself.
    auto corner = [&](int bit, QPointF point, QPointF arcOrigin, double startAngle) {
        if ((corners & bit) && cut > 0)
            path.arcTo(QRectF(arcOrigin, QSizeF(d, d)), startAngle, -90);
        else
            path.lineTo(point);
    };
    corner(kMinXMinY, r.topLeft(), r.topLeft(), 180);
    corner(kMaxXMinY, r.topRight(), QPointF(r.right() - d, r.top()), 90);
    corner(kMaxXMaxY, r.bottomRight(), QPointF(r.right() - d, r.bottom() - d), 0);
    corner(kMinXMaxY, r.bottomLeft(), QPointF(r.left(), r.bottom() - d), 270);
    path.closeSubpath();
    return path;
}

QPainterPath bezierPathWithRoundedRect(const QRectF& rect, float radius)
{
    return bezierPathWithRoundedRect(rect, radius, kAllCorners);
}

} // namespace RoundedRectangle
