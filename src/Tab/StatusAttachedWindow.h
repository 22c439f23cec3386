#pragma once

#include "Public/NfAttachedWindowGeometry.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QWidget>

class StatusAttachedWindowDelegate;

// The frameless window that carries the status panel: it hangs beside a point on the screen (the
// middle of the status item's lower edge), on a side given by a code of NfAttachedWindowGeometry,
// at a distance, and draws its own background: a rounded panel of translucent white, with a thin
// border on the older systems. Room for an arrow is kept on the side towards the point, though no
// arrow is drawn.
//
// It stays above other windows and out of the task bar, tells its delegate when the pointer enters
// or leaves it and when it stops being the active window, and never closes itself. Main thread.
class StatusAttachedWindow : public QWidget
{
    Q_OBJECT
public:
    // point is on the screen (Qt's coordinates) or, with a window, in that window's. A null view
    // gives no window.
    static StatusAttachedWindow* create(QWidget* view, QPointF point, QWidget* window, int side, double distance);
    static StatusAttachedWindow* create(QWidget* view, QPointF point, int side, double distance)
    {
        return create(view, point, nullptr, side, distance);
    }
    static StatusAttachedWindow* create(QWidget* view, QPointF point)
    {
        return create(view, point, nullptr, NfAttachedWindowGeometry::kAutomaticSide, 0);
    }

    void setPoint(QPointF point, int side);
    int side() const { return m_geometry.side(); }

    StatusAttachedWindowDelegate* mattachedWDelegate() const { return m_delegate; }
    void setMattachedWDelegate(StatusAttachedWindowDelegate* delegate) { m_delegate = delegate; }

    QBrush windowBackgroundColor() const { return m_backgroundBrush; }
    void setBackgroundColor(const QBrush& brush);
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
    bool hasArrow() const { return m_geometry.hasArrow(); }
    void setHasArrow(bool flag);

    // Where the hosted view sits in the window (Qt's coordinates).
    QRect viewRect() const;

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    StatusAttachedWindow(QWidget* view, QPointF point, QWidget* window, int side, double distance);

    QPointF anchorOnScreen() const;
    static double screenBaseline();
    int _bestSideForAutomaticPosition() const;
    void _updateGeometry();
    void _updateBackground();
    void _redisplay();

    NfAttachedWindowGeometry m_geometry;
    QBrush m_backgroundBrush;
    QColor m_borderColor;
    QWidget* m_view = nullptr;
    QWidget* m_window = nullptr;
    QPointF m_point;
    QSizeF m_frameSize;
    QImage m_background;
    bool m_resizing = false;
    StatusAttachedWindowDelegate* m_delegate = nullptr;
};
