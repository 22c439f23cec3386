#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

// A ring progress view: a grey ring with an inner shadow, the progress text in the middle, and the
// part of the ring from the top (90°) round to the value's angle in green. The value is kept as
// that angle: 90 + 360 × value / maxValue.
class WubCircularProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    // Value 0, thickness 10, maximum 100, text shown, no rounded head.
    explicit WubCircularProgressIndicator(QWidget* parent = nullptr);

    // Stores the angle of value: 90 + 360 × value / maxValue (value 0: 90).
    void setDoubleValue(double value);
    // The stored angle, in degrees.
    double doubleValue() const { return m_angle; }

    double thickness() const { return m_thickness; }
    void setThickness(double thickness) { m_thickness = thickness; update(); }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double maxValue) { m_maxValue = maxValue; }
    QString progressText() const { return m_progressText; }
    void setProgressText(const QString& text) { m_progressText = text; update(); }
    bool showText() const { return m_showText; }
    void setShowText(bool show) { m_showText = show; update(); }
    bool roundedHead() const { return m_roundedHead; }
    void setRoundedHead(bool rounded) { m_roundedHead = rounded; update(); }
    // The centre of the ring's head (the end of the green part), as last drawn.
    QPointF headCenter() const { return m_headCenter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_angle = 90;
    double m_thickness = 10;
    double m_maxValue = 100;
    QString m_progressText;
    QPointF m_headCenter;
    bool m_showText = true;
    bool m_roundedHead = false;
};
