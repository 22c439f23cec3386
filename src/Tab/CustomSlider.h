#pragma once

#include <QSlider>

// The pop-overs' vertical slider: a thin dark bar at x 8, 4 wide, filled green from the bottom
// (85 points at full scale), with a small blue knob while the pointer is over it. Its value is a
// real number: 0 to 100 for the volume (identifier "sound"), 0 to 1 for the brightness.
class CustomSlider : public QSlider
{
    Q_OBJECT
public:
    CustomSlider(const QString& identifier, double maximum, QWidget* parent = nullptr);

    QString identifier() const { return m_identifier; }
    double doubleValue() const;
    // Sets the value without announcing it as a move of the user's.
    void setDoubleValue(double value);
    bool isHighlighted() const { return m_isHighlighted; }
    // The green fill's length for the value.
    double fillLength() const;

signals:
    // The user moved the slider to value.
    void changedByUser(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr int kSteps = 1000;
    QString m_identifier;
    double m_maximum;
    double m_value = 0;
    bool m_isHighlighted = false;
};
