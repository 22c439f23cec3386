#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

// The horizontal progress bar of the scan and clean screens and the progress windows: a light rounded
// track with a green gradient fill. The fill is kept as a width in points (fValue), not as a
// percentage, so it does not follow a resize of the bar until the next change of the value; a fill
// wider than the bar shows the track alone.
class CProgressView : public QWidget
{
    Q_OBJECT

public:
    explicit CProgressView(QWidget* parent = nullptr);

    // Shows `percent` (clamped to 0..100) of the bar's present width. A bar without width stores 0 and
    // is not redrawn.
    void changeProgressValue(float percent);
    // Empties the bar.
    void resetProgress();
    // With a duration of 0 or less this is changeProgressValue(). Otherwise the fill is set at once to
    // `percent` of the width without the clamp (so a negative percentage leaves the track alone);
    // the duration does not delay it.
    void animateProgressTo(float percent, double duration);

    float fValue() const { return m_fValue; }
    void setFValue(float value);

    // The fill's width for a percentage of a bar `width` wide: at most the width, never below 0
    // when clamped, and unclamped otherwise.
    static float fillWidth(float percent, float width, bool clamp);
    // The rectangle the gradient fills for a stored value: at least 1 wide; none when the value is 0
    // or less or wider than the bar.
    static std::optional<QRectF> fillRect(float value, const QSizeF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_fValue = 0;
};
