#pragma once

#include "Public/NfAttachedWindowGeometry.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

// A frameless window that holds one view and stands beside a point of a parent window (or of the
// screen), drawing its own background: the outline NfAttachedWindowGeometry works out, filled and
// optionally bordered, transparent outside it. Placement, drawing and the appearance setters live
// here; the pop-up panels built on it choose their flags, their look and what they tell whom.
// Main thread only.
class AttachedPanelWindow : public QWidget
{
    Q_OBJECT
public:
    // Moves the anchor and the side code (stored as given: 12 is not resolved here) and places the
    // window again.
    void setPoint(QPointF point, int side);
    int side() const { return m_geometry.side(); }

    // Appearance. Widths are clamped as NfAttachedWindowGeometry describes.
    QBrush windowBackgroundColor() const { return m_backgroundBrush; }
    void setBackgroundColor(const QBrush& brush);
    void setBackgroundImage(const QImage& image); // a null image changes nothing
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    float borderWidth() const { return m_geometry.borderWidth(); }
    void setBorderWidth(float width);
    float viewMargin() const { return m_geometry.viewMargin(); }
    void setViewMargin(float margin);
    float cornerRadius() const { return m_geometry.cornerRadius(); }
    void setCornerRadius(float radius);
    float arrowBaseWidth() const { return m_geometry.arrowBaseWidth(); }
    void setArrowBaseWidth(float width);
    float arrowHeight() const { return m_geometry.arrowHeight(); }
    void setArrowHeight(float height);

    // Where the hosted view sits in the window (Qt's coordinates).
    QRect viewRect() const;

    // Keeps the window inside area (on the screen, Qt's coordinates; an empty one: anywhere), moved
    // as little as it takes, and places it again.
    void setKeptInside(const QRect& area);

protected:
    // point is in the coordinates of window, or on the screen without a window. The window is not
    // placed yet: the panel sets its look, then calls attachView().
    AttachedPanelWindow(QWidget* parent, Qt::WindowFlags flags, QWidget* view, QPointF point, QWidget* window, int side,
                        double distance, const QBrush& background, const QColor& border);

    // Resolves the automatic side, takes the view in, and places and draws the window.
    void attachView();

    QWidget* parentWindow() const { return m_window; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void _updateBackground();
    void _redisplay();

    NfAttachedWindowGeometry m_geometry;

private:
    // The anchor in y-up screen coordinates, and the y-up screen's baseline.
    QPointF anchorOnScreen() const;
    static double screenBaseline();

    int _bestSideForAutomaticPosition() const;
    void _updateGeometry();
    QImage _backgroundColorPatternImage() const;

    QBrush m_backgroundBrush;
    QColor m_borderColor;
    QWidget* m_view = nullptr;
    QPointer<QWidget> m_window;
    QPointF m_point;
    QRect m_keptInside;
    QSizeF m_frameSize;
    QImage m_background;
    bool m_resizing = false;
};
