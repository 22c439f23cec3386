#pragma once

// Small helpers for driving widgets offscreen and reading back what they show.

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace probe {

inline void mouse(QWidget* widget, QEvent::Type type, const QPointF& pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, const QPointF& pos) { mouse(widget, QEvent::MouseButtonPress, pos); }
inline void release(QWidget* widget, const QPointF& pos) { mouse(widget, QEvent::MouseButtonRelease, pos); }

inline void click(QWidget* widget, const QPointF& pos)
{
    press(widget, pos);
    release(widget, pos);
}

inline void click(QWidget* widget) { click(widget, QRectF(widget->rect()).center()); }

inline void enter(QWidget* widget)
{
    const QPointF pos(1, 1);
    QEnterEvent event(pos, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Runs the event loop for about ms milliseconds.
inline void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// What the widget shows, on its window background.
inline QImage render(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

inline QColor background(const QWidget* widget) { return widget->palette().color(QPalette::Window); }

// `top` painted over an opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    auto mix = [a](int t, int b) { return int(t * a + b * (1 - a) + 0.5); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QColor pixel(const QImage& image, int x, int y) { return QColor::fromRgb(image.pixel(x, y)); }

// An image drawn over an opaque colour, the way a widget shows it on its background.
inline QImage onBackground(const QPixmap& pixmap, const QColor& bottom)
{
    QImage image(pixmap.size(), QImage::Format_ARGB32);
    image.fill(bottom);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    return image;
}

// Whether two images of the same size agree pixel for pixel within a small tolerance, in rows
// [fromY, toY) (all rows by default).
inline bool sameImage(const QImage& a, const QImage& b, int fromY = 0, int toY = -1, int tolerance = 2)
{
    if (a.size() != b.size())
        return false;
    if (toY < 0)
        toY = a.height();
    for (int y = fromY; y < toY; ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!near(pixel(a, x, y), pixel(b, x, y), tolerance))
                return false;
    return true;
}

} // namespace probe
