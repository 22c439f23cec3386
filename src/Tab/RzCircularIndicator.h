#pragma once

#include <QColor>
#include <QWidget>

class RzIndicatorViewDelegate
{
public:
    virtual ~RzIndicatorViewDelegate() = default;
    // A click, with the running state after it.
    virtual void buttonAction(bool isScaning) = 0;
};

// A round 80 × 80 indicator for the panel's layouts: a dark disc with a ring, and while running a
// progress arc from the top, with a caption in the middle. A click (taken only once it is enabled)
// toggles the running state, unless it is set not to, and tells the delegate.
class RzCircularIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit RzCircularIndicator(QWidget* parent = nullptr);

    double percentage() const { return m_percentage; }
    void setPercentage(double percentage);
    bool clockwise() const { return m_clockwise; }
    void setClockwise(bool clockwise) { m_clockwise = clockwise; update(); }
    QColor indicatorColor() const { return m_indicatorColor; }
    void setIndicatorColor(const QColor& color) { m_indicatorColor = color; update(); }
    QString textStr() const { return m_textStr; }
    void setTextStr(const QString& text) { m_textStr = text; update(); }

    // Whether clicks are taken.
    void setButtonEnabled(bool enabled) { m_isEnd = enabled; }
    // Whether a click leaves the running state as it is.
    void setNotScan(bool notScan) { m_isScan = notScan; }
    bool isScaning() const { return m_isScaning; }
    void setScaning(bool scaning) { m_isScaning = scaning; update(); }
    bool isEntered() const { return m_isEntered; }

    void setDelegate(RzIndicatorViewDelegate* delegate) { m_delegate = delegate; }

    // The caption's font: "Helvetica Light" (or what the system finds for it) at size points.
    static QFont captionFont(int size);
    // "#FF8000" or "1a2b3c" as a colour: a leading "#" dropped, then the hexadecimal digits up to
    // the first other character (none: black).
    static QColor colorFromHexadecimalValue(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double m_percentage = 0;
    bool m_clockwise = true;
    QColor m_indicatorColor = QColor(29, 130, 252);
    QString m_textStr;
    bool m_isEntered = false;
    bool m_isScaning = false;
    bool m_isEnd = false;
    bool m_isScan = false;
    RzIndicatorViewDelegate* m_delegate = nullptr;
};
