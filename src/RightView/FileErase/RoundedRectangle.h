#pragma once

#include <QPainterPath>
#include <QRectF>

// Rounded rectangles with a chosen set of rounded corners, for the shredder's drawing. The path runs
// through the corners in the order (minimum x, minimum y), (maximum x, minimum y), (maximum x,
// maximum y), (minimum x, maximum y); a corner whose bit is set in the mask (2, 8, 4 and 1 in that
// order) is a quarter circle of the radius inside both its edges, any other corner is sharp. The
// radius is first cut to half the shorter side.
namespace RoundedRectangle {

constexpr int kMinXMinY = 2;
constexpr int kMaxXMinY = 8;
constexpr int kMaxXMaxY = 4;
constexpr int kMinXMaxY = 1;
constexpr int kAllCorners = 15;

QPainterPath bezierPathWithRoundedRect(const QRectF& rect, float radius, int corners);
// Every corner rounded.
QPainterPath bezierPathWithRoundedRect(const QRectF& rect, float radius);

} // namespace RoundedRectangle
