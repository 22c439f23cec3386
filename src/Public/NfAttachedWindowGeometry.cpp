/*
 * Works out the panel's frame, the view's place in it and the outline. bestSide() suggests a side
 * code without storing it; setSide() stores one, and updateGeometry() then sizes the frame and
 * places the view. backgroundPath() draws around the view frame left by that call, and the radius
 * and arrow-base clamps read it too, so these depend on updateGeometry() having run. After a
 * change of side, scale, margin or arrow height, it has to run again before the outline matches
 * the frame.
 */
#include "Public/NfAttachedWindowGeometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Values strictly between -1 and 1 count as off: 0.9 is off, while 1 and -1 are on.
bool truncatedFlag(float value) { return std::trunc(value) != 0; }

// The control-point factor of a cubic Bézier that approximates a quarter circle.
constexpr double kQuarterArc = 0.5522847498;

// From the current point, a quarter arc turning at corner and ending at end; a square corner when
// radius is 0.
void appendCorner(QPainterPath& path, QPointF corner, QPointF end, double radius)
{
    if (radius <= 0) {
        path.lineTo(corner);
        return;
    }
    // Both control points lie about 55% of the way from an end of the arc to the corner; with
    // radius 6 that is about 3.31 units from each end.
    const QPointF start = path.currentPosition();
    path.cubicTo(start + (corner - start) * kQuarterArc, end + (corner - end) * kQuarterArc, end);
}

} // namespace

NfAttachedWindowGeometry::NfAttachedWindowGeometry(QSizeF viewSize, int side, double distance)
    : m_viewSize(viewSize)
    , m_side(side)
    , m_distance(distance)
{
}

float NfAttachedWindowGeometry::initialBorderWidth(int systemVersion) { return systemVersion < 1016 ? 0.2f : 0.0f; }

QPointF NfAttachedWindowGeometry::flipped(QPointF point, double baseline) { return {point.x(), baseline - point.y()}; }

QRectF NfAttachedWindowGeometry::flipped(const QRectF& rect, double baseline)
{
    // The height is subtracted because y has to move to the opposite edge: with baseline 900, y
    // 100 and height 50 give 750, and flipping 750 gives 100 again.
    return {rect.x(), baseline - rect.y() - rect.height(), rect.width(), rect.height()};
}

QRectF NfAttachedWindowGeometry::keptInside(const QRectF& frame, const QRectF& area)
{
    QRectF kept = frame;
    // The inner min pulls back an overhang at the far edge and the outer max has the last word. In
    // an area from 0 to 1000, a frame 300 wide at 800 moves to 700; one 1200 wide at 0 gets -200
    // from the min and is lifted back to 0.
    kept.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width())));
    kept.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height())));
    return kept;
}

bool NfAttachedWindowGeometry::setBorderWidth(float width)
{
    if (width == m_borderWidth)
        return false;
    m_borderWidth = std::min(width, m_viewMargin);
    return true;
}

bool NfAttachedWindowGeometry::setViewMargin(float margin)
{
    if (margin == m_viewMargin)
        return false;
    m_viewMargin = std::max(0.0f, margin);
    // Feeding the present radius back in clamps it to the new margin, and the arrow base after it.
    // A radius cut by a small margin does not grow back when the margin does.
    setCornerRadius(m_cornerRadius);
    return true;
}

void NfAttachedWindowGeometry::setCornerRadius(float radius)
{
    // The view frame is empty until updateGeometry() has run, so the shorter side counts as 0
    // before that: with margin 2 and no arrow base, the largest radius is then 2.
    const double shorterSide = std::min(m_viewFrame.width(), m_viewFrame.height());
    // With margin 2, a shorter side of 40 and an arrow base of 20, the limit is (4 + 40 - 20) / 2
    // = 12.
    const double largest = (2.0 * m_viewMargin + shorterSide - m_arrowBaseWidth) * 0.5;
    m_cornerRadius = float(std::max(0.0, std::min(double(radius), largest)));
    // The base is clamped second because its limit depends on the radius just stored.
    setArrowBaseWidth(m_arrowBaseWidth);
}

void NfAttachedWindowGeometry::setArrowBaseWidth(float width)
{
    const double shorterSide = std::min(m_viewFrame.width(), m_viewFrame.height());
    // With margin 2, a shorter side of 40 and radius 6, the limit is 38, or 32 when the corner
    // beside the arrow is rounded as well.
    double largest = 2.0 * m_viewMargin + shorterSide - m_cornerRadius;
    if (m_drawsRoundCornerBesideArrow)
        largest -= m_cornerRadius;
    m_arrowBaseWidth = float(std::min(double(width), largest));
}

bool NfAttachedWindowGeometry::setArrowHeight(float height)
{
    if (height == m_arrowHeight)
        return false;
    m_arrowHeight = height;
    return true;
}

bool NfAttachedWindowGeometry::setHasArrow(float flag)
{
    const bool value = truncatedFlag(flag);
    if (value == m_hasArrow)
        return false;
    m_hasArrow = value;
    return true;
}

bool NfAttachedWindowGeometry::setDrawsRoundCornerBesideArrow(float flag)
{
    const bool value = truncatedFlag(flag);
    if (value == m_drawsRoundCornerBesideArrow)
        return false;
    m_drawsRoundCornerBesideArrow = value;
    return true;
}

double NfAttachedWindowGeometry::arrowInset() const
{
    // With radius 6, base 20 and scale 1 this is 16, or 10 with a square corner. updateGeometry()
    // shifts the frame by the same amount, which brings the arrow level with the anchor.
    const double corner = m_drawsRoundCornerBesideArrow ? m_cornerRadius : 0.0;
    return (corner + m_arrowBaseWidth * 0.5) * m_scale;
}

QRectF NfAttachedWindowGeometry::updateGeometry(QPointF anchor)
{
    const double margin = m_viewMargin * m_scale;
    m_viewFrame = QRectF(QPointF(margin, margin), m_viewSize);

    double width = m_viewSize.width() + 2 * margin;
    double height = m_viewSize.height() + 2 * margin;
    const double arrowSpace = m_arrowHeight * m_scale;
    // The arrow's space widens or heightens the window, but the view moves only when the arrow is
    // on the left or bottom edge, where the space comes before the view. The space is reserved
    // even when the arrow is switched off.
    switch (m_side) {
    case 0: case 4: case 5:
        width += arrowSpace;
        break;
    case 2: case 6: case 7:
        width += arrowSpace;
        m_viewFrame.moveLeft(m_viewFrame.x() + arrowSpace);
        break;
    case 3: case 8: case 9:
        height += arrowSpace;
        m_viewFrame.moveTop(m_viewFrame.y() + arrowSpace);
        break;
    case 1: case 10: case 11:
        height += arrowSpace;
        break;
    default:
        break;
    }

    const double px = anchor.x();
    const double py = anchor.y();
    const double d = m_distance;
    const double inset = arrowInset();
    QPointF origin;
    // For code 4 with the anchor at (500, 300), width 104, distance 10 and inset 16, the origin is
    // (386, 284): the window ends 10 left of the anchor and starts 16 below it.
    switch (m_side) {
    case 0: origin = {px - width - d, py - height / 2}; break;
    case 1: origin = {px - width / 2, py - height - d}; break;
    case 2: origin = {px + d, py - height / 2}; break;
    case 3: origin = {px - width / 2, py + d}; break;
    case 4: origin = {px - width - d, py - inset}; break;
    case 5: origin = {px - width - d, py - height + inset}; break;
    case 6: origin = {px + d, py - inset}; break;
    case 7: origin = {px + d, py - height + inset}; break;
    case 8: origin = {px - width + inset, py + d}; break;
    case 9: origin = {px - inset, py + d}; break;
    case 10: origin = {px - width + inset, py - height - d}; break;
    case 11: origin = {px - inset, py - height - d}; break;
    default: origin = anchor; break;
    }
    return {origin, QSizeF(width, height)};
}

int NfAttachedWindowGeometry::bestSide(QPointF anchor, const QRectF& parentFrame, const QRectF& visibleFrame) const
{
    const double margin = m_viewMargin * m_scale;
    const double width = m_viewSize.width() + 2 * margin;
    const double height = m_viewSize.height() + 2 * margin;
    // The arrow's space is added here and not to width or height, since its direction is still
    // open. The stored side is not read, so this works while it is 12.
    const double reach = m_distance + m_arrowHeight * m_scale;
    const double px = anchor.x();
    const double py = anchor.y();

    // In y-up coordinates a rectangle's y is its bottom edge.
    const double screenLeft = visibleFrame.x();
    const double screenRight = visibleFrame.x() + visibleFrame.width();
    const double screenBottom = visibleFrame.y();
    const double screenTop = visibleFrame.y() + visibleFrame.height();

    int side;
    // The first side with room wins, in the order below, right, left, above; below is also the
    // fallback when none fits.
    if (py - height - reach >= screenBottom)
        side = 1;
    else if (px + width + reach < screenRight)
        side = 2;
    else if (px - width - reach >= screenLeft)
        side = 0;
    else if (py + height + reach < screenTop)
        side = 3;
    else
        side = 1;

    const double inset = arrowInset();
    // A centred panel that would pass the parent's edge moves to an off-centre code, if the screen
    // has room for it. For side 2 with the parent's bottom at 0, anchor y 10, height 44 and inset
    // 16, the lower edge would be -12, so the code becomes 6 provided 38 lies below the screen's
    // top.
    if (side == 0 || side == 2) {
        const bool left = side == 0;
        if (py - height / 2 < parentFrame.y()) {
            if (py + height - inset < screenTop)
                side = left ? 4 : 6;
        } else if (py + height / 2 >= parentFrame.y() + parentFrame.height()) {
            if (py - height + inset >= screenBottom)
                side = left ? 5 : 7;
        }
    } else {
        const bool above = side == 3;
        if (px - width / 2 < parentFrame.x()) {
            if (px + width - inset < screenRight)
                side = above ? 9 : 11;
        } else if (px + width / 2 >= parentFrame.x() + parentFrame.width()) {
            if (px - width + inset >= screenLeft)
                side = above ? 8 : 10;
        }
    }
    return side;
}

QPainterPath NfAttachedWindowGeometry::backgroundPath() const
{
    const double s = m_scale;
    const double radius = m_cornerRadius * s;
    const double base = m_arrowBaseWidth * s;
    const double arrow = m_arrowHeight * s;
    const double margin = m_viewMargin * s;
    // Growing the view frame by the margin gives the panel without the arrow's space, so the arrow
    // reaches into the space updateGeometry() reserved.
    const QRectF panel = m_viewFrame.adjusted(-margin, -margin, margin, margin);

    // Edges on pixel boundaries, half a pixel inside the panel's rectangle.
    const double left = std::ceil(panel.x() * s + 0.5);
    // At scale 1, a panel from 0 to 104 gets left = ceil(0.5) = 1 and right = floor(103.5) = 103.
    const double right = std::floor((panel.x() + panel.width()) * s - 0.5);
    const double bottom = std::ceil(panel.y() * s + 0.5);
    const double top = std::floor((panel.y() + panel.height()) * s - 0.5);
    const double cx = (panel.x() + panel.width() / 2) * s;
    const double cy = (panel.y() + panel.height() / 2) * s;

    // The corner where an off-centre arrow starts stays square unless rounding beside it is on.
    const int side = m_side;
    auto cornerRadius = [&](std::initializer_list<int> arrowSides) {
        if (radius <= 0)
            return 0.0;
        if (!m_drawsRoundCornerBesideArrow && std::find(arrowSides.begin(), arrowSides.end(), side) != arrowSides.end())
            return 0.0;
        return radius;
    };
    // Two codes meet at each corner, one for each adjoining edge: at the top left, 7 has its arrow
    // on the left edge and 11 on the top edge.
    const double topLeft = cornerRadius({7, 11});
    const double topRight = cornerRadius({5, 10});
    const double bottomRight = cornerRadius({4, 8});
    const double bottomLeft = cornerRadius({6, 9});

    QPainterPath path;
    // The arrow runs from the current point out to its tip and back onto the edge, b further on.
    auto appendArrow = [&](QPointF tipOffset, QPointF endOffset) {
        // Without an arrow the current point stays put, and the edge's next lineTo() simply
        // carries on straight.
        if (!m_hasArrow)
            return;
        const QPointF from = path.currentPosition();
        path.lineTo(from + tipOffset);
        path.lineTo(from + endOffset);
    };
    // The offsets follow the clockwise walk: rightwards on top, down the right edge, leftwards at
    // the bottom, up the left edge.
    const QPointF topArrowTip(base / 2, arrow), topArrowEnd(base, 0);
    const QPointF rightArrowTip(arrow, -base / 2), rightArrowEnd(0, -base);
    const QPointF bottomArrowTip(-base / 2, -arrow), bottomArrowEnd(-base, 0);
    const QPointF leftArrowTip(-arrow, base / 2), leftArrowEnd(0, base);

    // Top edge, left to right.
    path.moveTo(left + topLeft, top);
    if (side == 11) {
        appendArrow(topArrowTip, topArrowEnd);
    } else if (side == 10) {
        // With right 103, radius 6 and base 20 the arrow starts at 77 and ends at 97, just where
        // the corner begins.
        path.lineTo(right - topRight - base, top);
        appendArrow(topArrowTip, topArrowEnd);
    } else if (side == 1) {
        path.lineTo(cx - base / 2, top);
        appendArrow(topArrowTip, topArrowEnd);
    }
    path.lineTo(right - topRight, top);
    appendCorner(path, {right, top}, {right, top - topRight}, topRight);

    // Right edge, downwards.
    if (side == 5) {
        appendArrow(rightArrowTip, rightArrowEnd);
    } else if (side == 4) {
        path.lineTo(right, bottom + bottomRight + base);
        appendArrow(rightArrowTip, rightArrowEnd);
    } else if (side == 0) {
        path.lineTo(right, cy + base / 2);
        appendArrow(rightArrowTip, rightArrowEnd);
    }
    path.lineTo(right, bottom + bottomRight);
    appendCorner(path, {right, bottom}, {right - bottomRight, bottom}, bottomRight);

    // Bottom edge, right to left.
    if (side == 8) {
        appendArrow(bottomArrowTip, bottomArrowEnd);
    } else if (side == 9) {
        path.lineTo(left + bottomLeft + base, bottom);
        appendArrow(bottomArrowTip, bottomArrowEnd);
    } else if (side == 3) {
        path.lineTo(cx + base / 2, bottom);
        appendArrow(bottomArrowTip, bottomArrowEnd);
    }
    path.lineTo(left + bottomLeft, bottom);
    appendCorner(path, {left, bottom}, {left, bottom + bottomLeft}, bottomLeft);

    // Left edge, upwards.
    if (side == 6) {
        appendArrow(leftArrowTip, leftArrowEnd);
    } else if (side == 7) {
        path.lineTo(left, top - topLeft - base);
        appendArrow(leftArrowTip, leftArrowEnd);
    } else if (side == 2) {
        // The walk goes upwards here, so a centred arrow starts half a base below the middle.
        path.lineTo(left, cy - base / 2);
        appendArrow(leftArrowTip, leftArrowEnd);
    }
    path.lineTo(left, top - topLeft);
    // This corner ends where moveTo() began, so closing the path adds no further edge.
    appendCorner(path, {left, top}, {left + topLeft, top}, topLeft);
    path.closeSubpath();
    return path;
}
