#pragma once

#include "Public/AttachedPanelWindow.h"

class NfAttachedWindowDelegate;

// A borderless pop-up panel that holds one view and stands beside a point of a parent window (or
// of the screen): a rounded panel, optionally with an arrow towards the point, on a chosen side of
// the point or on the side that fits best on the screen.
//
// It is a frameless tool window with the parent as its transient parent, so it stays over the
// parent and goes away with it. The owner shows it, and closes it itself (on a choice, or when the
// mouse leaves it): the panel never closes or hides itself. Losing the keyboard focus only tells
// the delegate. Main thread only.
//
// The look flag of the full form chooses between a faint panel (exactly 0: white at alpha 0.2 in
// a window at opacity 0.3, no shadow) and an opaque one (anything else: opaque white, opacity 1,
// a shadow). Every shorter form passes 0.
class NfAttachedWindow : public AttachedPanelWindow
{
    Q_OBJECT
public:
    // point is in the coordinates of window, or on the screen without a window. side is a code of
    // NfAttachedWindowGeometry (12: the best side). A null view gives no window.
    static NfAttachedWindow* create(QWidget* view, QPointF point, QWidget* window, int side, double distance,
                                    float windowBgAlpha);
    static NfAttachedWindow* createInWindowAtDistance(QWidget* view, QPointF point, QWidget* window, double distance);
    static NfAttachedWindow* createOnSideAtDistance(QWidget* view, QPointF point, int side, double distance);
    static NfAttachedWindow* createAtDistance(QWidget* view, QPointF point, double distance);
    static NfAttachedWindow* createInWindow(QWidget* view, QPointF point, QWidget* window);
    static NfAttachedWindow* createOnSide(QWidget* view, QPointF point, int side);
    static NfAttachedWindow* create(QWidget* view, QPointF point);

    // Tells the delegate, if there is one; nothing else.
    void closeMattachedWindow();
    // The close command: closes the parent window; without one there is nothing to close.
    void performClose();

    // Not owned; the owner clears it before it goes away.
    NfAttachedWindowDelegate* mattachedWDelegate() const { return m_delegate; }
    void setMattachedWDelegate(NfAttachedWindowDelegate* delegate) { m_delegate = delegate; }

    // Appearance beyond the panel's own (AttachedPanelWindow), as flags given as numbers.
    float hasArrow() const { return m_geometry.hasArrow() ? 1.0f : 0.0f; }
    void setHasArrow(float flag);
    float drawsRoundCornerBesideArrow() const { return m_geometry.drawsRoundCornerBesideArrow() ? 1.0f : 0.0f; }
    void setDrawsRoundCornerBesideArrow(float flag);

    bool hasShadow() const { return m_hasShadow; }

protected:
    bool event(QEvent* event) override;

private:
    NfAttachedWindow(QWidget* view, QPointF point, QWidget* window, int side, double distance, float windowBgAlpha);

    bool m_hasShadow = false;
    NfAttachedWindowDelegate* m_delegate = nullptr;
};
