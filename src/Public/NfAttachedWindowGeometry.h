#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Everything an NfAttachedWindow decides about its size, its place and its outline, kept apart
// from the window so it can be worked out for any screen.
//
// All coordinates here are y-up, as the placement rules are stated: screen coordinates grow to the
// right and upwards from the bottom-left corner of the primary screen, and window coordinates from
// the window's bottom-left corner. flipped() converts to and from Qt's y-down coordinates.
//
// Side codes: 0 left of the point, 1 below, 2 right, 3 above, each centred; 4 and 5 left,
// extending upwards and downwards; 6 and 7 right, upwards and downwards; 8 and 9 above, extending
// leftwards and rightwards; 10 and 11 below, leftwards and rightwards. 12 asks for the best side.
// Any other code puts the window's corner at the point, with no arrow.
class NfAttachedWindowGeometry
{
public:
    static constexpr int kAutomaticSide = 12;

    NfAttachedWindowGeometry(QSizeF viewSize, int side, double distance);

    // The outline width a new window starts with: a hairline of 0.2 before system version 1016,
    // none from then on.
    static float initialBorderWidth(int systemVersion);

    // Between y-up and y-down coordinates over a screen whose bottom edge is at baseline (the
    // primary screen's top + height). Each is its own inverse.
    static QPointF flipped(QPointF point, double baseline);
    static QRectF flipped(const QRectF& rect, double baseline);

    // The frame moved (not resized) the least that puts it inside area; one larger than the area
    // keeps to its left or lower (y-up; upper, y-down) edge. Either kind of coordinates.
    static QRectF keptInside(const QRectF& frame, const QRectF& area);

    // Appearance. The setters clamp as the window's setters do and answer whether they acted; the
    // ones that skip an unchanged value answer false for it.
    float borderWidth() const { return m_borderWidth; }
    float viewMargin() const { return m_viewMargin; }
    float arrowBaseWidth() const { return m_arrowBaseWidth; }
    float arrowHeight() const { return m_arrowHeight; }
    float cornerRadius() const { return m_cornerRadius; }
    bool hasArrow() const { return m_hasArrow; }
    bool drawsRoundCornerBesideArrow() const { return m_drawsRoundCornerBesideArrow; }

    void initBorderWidth(float width) { m_borderWidth = width; } // at creation, unclamped
    bool setBorderWidth(float width);    // at most the margin
    bool setViewMargin(float margin);    // at least 0; then the radius and the arrow base are clamped again
    void setCornerRadius(float radius);  // 0 .. (2 × margin + shorter view side − arrow base) / 2
    void setArrowBaseWidth(float width); // at most 2 × margin + shorter view side − radius (− radius again when rounding beside the arrow)
    bool setArrowHeight(float height);
    bool setHasArrow(float flag);        // truncated towards zero, then tested against 0
    bool setDrawsRoundCornerBesideArrow(float flag);

    int side() const { return m_side; }
    void setSide(int side) { m_side = side; }
    double distance() const { return m_distance; }
    // The platform's scale from points to user space; 1 where coordinates already are in points.
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(QSizeF size) { m_viewSize = size; }

    // How far from the panel's corner the arrow's centre sits for the off-centre codes.
    double arrowInset() const;

    // The window's frame in screen coordinates for the anchor point (screen, y-up); also places
    // the view inside it (viewFrame()).
    QRectF updateGeometry(QPointF anchor);
    // Where the view sits in the window (window coordinates, y-up), as of the last updateGeometry.
    QRectF viewFrame() const { return m_viewFrame; }

    // The side that fits best for the anchor, given the parent window's frame (the visible frame
    // when there is no parent) and the screen's visible frame. Answers a code 0 to 11.
    int bestSide(QPointF anchor, const QRectF& parentFrame, const QRectF& visibleFrame) const;

    // The panel's outline in window coordinates (y-up): pixel-aligned, clockwise, rounded corners,
    // with the arrow inserted on the edge the side code names.
    QPainterPath backgroundPath() const;

private:
    float m_borderWidth = 0;
    float m_viewMargin = 2;
    float m_arrowBaseWidth = 0;
    float m_arrowHeight = 0;
    float m_cornerRadius = 6;
    bool m_hasArrow = true;
    bool m_drawsRoundCornerBesideArrow = true;

    QSizeF m_viewSize;
    int m_side;
    double m_distance;
    double m_scale = 1;
    QRectF m_viewFrame;
};
