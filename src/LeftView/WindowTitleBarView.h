#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// A transparent title-bar view: it draws nothing itself. drawString draws a title text for a
// caller that paints into it.
class WindowTitleBarView : public QWidget
{
    Q_OBJECT

public:
    explicit WindowTitleBarView(QWidget* parent = nullptr);

    // Draws string in rect moved 240 points right and 2 points up, 700 wide and 17 high: centred,
    // cut at the tail with an ellipsis, grey (153, 153, 153) "Helvetica Light" 13.
    static void drawString(QPainter& painter, const QString& string, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};
