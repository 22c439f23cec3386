#pragma once

#include <QAbstractButton>

// What the image buttons share: whether the left button is held down on the button (tracking) and
// whether the pointer is over it (focus), both of which pick the state image. A press or an entry
// counts only while the button is enabled; a release or a leave always ends them. Each change asks
// the button to show its new look (stateLookChanged).
class StateImageButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StateImageButton(QWidget* parent = nullptr);

    bool isFocus() const { return m_isFocus; }
    void setIsFocus(bool focus);
    bool isTracking() const { return m_isTracking; }

protected:
    // Called after tracking or focus changed. The default repaints the button.
    virtual void stateLookChanged();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_isTracking = false;
    bool m_isFocus = false;
};
