// Draws the application's PNG images into a folder (src/Resources/images), so that every image can be
// made again, changed in one place and kept consistent: small and flat, in the application's blue and
// greys. Each image is one line of the table in images(); a new kind of drawing is one small function
// returning a Painter.
//
// Usage: imagegen <output-folder> [name ...]   (with names, only those images are written)

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Painter = std::function<void(QPainter&, const QRectF&)>;

struct ImageEntry {
    const char* name;
    QSize size;
    Painter paint;
};

// Colours are written as the program writes them: red, green and blue in 0 to 255, alpha in 0 to 1.
QColor rgb(int red, int green, int blue, double alpha = 1.0)
{
    QColor color(red, green, blue);
    color.setAlphaF(float(alpha));
    return color;
}

const QColor kBlue = rgb(74, 72, 245);
const QColor kWhite = rgb(255, 255, 255);

// A push button's face: a rounded rectangle with a hairline edge.
Painter roundedButton(QColor fill, QColor stroke)
{
    return [=](QPainter& p, const QRectF& r) {
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, fill);
        p.strokePath(path, QPen(stroke, 1));
    };
}

enum class Mark { None, Tick, Dash };

// A check box: a small rounded square with an optional white tick or dash.
Painter checkBox(QColor fill, QColor border, Mark mark)
{
    return [=](QPainter& p, const QRectF& r) {
        QPainterPath box;
        box.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.fillPath(box, fill);
        p.strokePath(box, QPen(border, 1));
        QPen pen(kWhite, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const double w = r.width();
        const double h = r.height();
        if (mark == Mark::Tick) {
            const QPointF points[] = {{w * 0.26, h * 0.52}, {w * 0.43, h * 0.69}, {w * 0.75, h * 0.34}};
            p.drawPolyline(points, 3);
        } else if (mark == Mark::Dash) {
            p.drawLine(QPointF(w * 0.28, h * 0.5), QPointF(w * 0.72, h * 0.5));
        }
    };
}

enum class Glyph {
    Junk, App, Uninstall, Browser, Duplicates, LargeFile, Shredder, Login, Disk, Switch, Gauge,
    // The quick-actions page's switches.
    Desktop, DesktopOff, Sun, Moon, Eye, EyeOff, Bell, BellOff, Sunset, SunsetOn, Dock, DockOff, Bluetooth,
    ScreenSaver, Coffee,
};

// A monitor on its stand, the screen taking the top of the 20-point grid.
void drawMonitor(QPainter& p)
{
    p.drawRoundedRect(QRectF(2.5, 3.5, 15, 10.5), 2, 2);
    p.drawLine(QPointF(10, 14), QPointF(10, 16.5));
    p.drawLine(QPointF(6.5, 16.8), QPointF(13.5, 16.8));
}

// The stroke that strikes a glyph out, with a gap cut along it so it stands clear of the lines below.
void strikeOut(QPainter& p, QColor ink)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, 3.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(16.5, 16.5));
    p.restore();
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(16.5, 16.5));
}

QPainterPath crescent(QPointF centre, double radius, QPointF bite, double biteRadius)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    QPainterPath cut;
    cut.addEllipse(bite, biteRadius, biteRadius);
    return disc.subtracted(cut);
}

QPainterPath eyeOutline()
{
    QPainterPath eye;
    eye.moveTo(2, 10);
    eye.quadTo(10, 1.5, 18, 10);
    eye.quadTo(10, 18.5, 2, 10);
    eye.closeSubpath();
    return eye;
}

QPainterPath bellOutline()
{
    QPainterPath bell;
    bell.moveTo(4, 14.5);
    bell.lineTo(16, 14.5);
    bell.quadTo(14.5, 13, 14.5, 10.5);
    bell.lineTo(14.5, 8.5);
    bell.cubicTo(14.5, 5.5, 12.5, 3.5, 10, 3.5);
    bell.cubicTo(7.5, 3.5, 5.5, 5.5, 5.5, 8.5);
    bell.lineTo(5.5, 10.5);
    bell.quadTo(5.5, 13, 4, 14.5);
    bell.closeSubpath();
    return bell;
}

// A line glyph of the navigation pane and the status item, drawn on a 20-point grid in one colour
// (the program tints the template forms itself).
Painter glyph(Glyph kind, QColor ink)
{
    return [=](QPainter& p, const QRectF& r) {
        p.scale(r.width() / 20.0, r.height() / 20.0);
        QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (kind) {
        case Glyph::Junk: // a bin with its lid
            p.drawLine(QPointF(3.5, 5.5), QPointF(16.5, 5.5));
            p.drawRoundedRect(QRectF(8, 2.5, 4, 3), 1, 1);
            p.drawRoundedRect(QRectF(5, 5.5, 10, 12), 2, 2);
            p.drawLine(QPointF(8.5, 9), QPointF(8.5, 14.5));
            p.drawLine(QPointF(11.5, 9), QPointF(11.5, 14.5));
            break;
        case Glyph::App: // four application tiles
            for (double x : {3.0, 11.0})
                for (double y : {3.0, 11.0})
                    p.drawRoundedRect(QRectF(x, y, 6, 6), 1.8, 1.8);
            break;
        case Glyph::Uninstall: // a tile and a minus badge
            p.drawRoundedRect(QRectF(3, 3, 10, 10), 2.5, 2.5);
            p.setBrush(ink);
            p.drawEllipse(QPointF(14.5, 14.5), 3.8, 3.8);
            p.setPen(QPen(Qt::transparent));
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.drawRect(QRectF(12.6, 13.8, 3.8, 1.4));
            break;
        case Glyph::Browser: // a globe
            p.drawEllipse(QPointF(10, 10), 7, 7);
            p.drawEllipse(QPointF(10, 10), 3, 7);
            p.drawLine(QPointF(3.2, 10), QPointF(16.8, 10));
            break;
        case Glyph::Duplicates: // two sheets, one over the other
            p.drawRoundedRect(QRectF(3, 2.5, 9, 11), 1.8, 1.8);
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(8, 6.5, 9, 11), 1.8, 1.8);
            break;
        case Glyph::LargeFile: { // a sheet with a large filled block
            QPainterPath sheet;
            sheet.moveTo(5, 2.5);
            sheet.lineTo(11.5, 2.5);
            sheet.lineTo(15.5, 6.5);
            sheet.lineTo(15.5, 17.5);
            sheet.lineTo(5, 17.5);
            sheet.closeSubpath();
            p.drawPath(sheet);
            p.drawLine(QPointF(11.5, 2.5), QPointF(11.5, 6.5));
            p.drawLine(QPointF(11.5, 6.5), QPointF(15.5, 6.5));
            p.setBrush(ink);
            p.drawRect(QRectF(7.5, 10, 5.5, 5));
            break;
        }
        case Glyph::Shredder: // a sheet going into strips
            p.drawRoundedRect(QRectF(4, 2.5, 12, 6), 1.5, 1.5);
            p.drawLine(QPointF(2.5, 9.5), QPointF(17.5, 9.5));
            for (double x : {6.0, 8.7, 11.3, 14.0})
                p.drawLine(QPointF(x, 12), QPointF(x, 17.5));
            break;
        case Glyph::Login: // the power sign
            p.drawArc(QRectF(3.5, 4, 13, 13), 120 * 16, 300 * 16);
            p.drawLine(QPointF(10, 2.5), QPointF(10, 9.5));
            break;
        case Glyph::Disk: // a drive with its light
            p.drawRoundedRect(QRectF(2.5, 5.5, 15, 9), 2.5, 2.5);
            p.drawLine(QPointF(2.5, 11), QPointF(17.5, 11));
            p.setBrush(ink);
            p.drawEllipse(QPointF(14.3, 12.8), 0.9, 0.9);
            break;
        case Glyph::Switch: // a toggle, on
            p.drawRoundedRect(QRectF(2.5, 6, 15, 8), 4, 4);
            p.setBrush(ink);
            p.drawEllipse(QPointF(13.5, 10), 2.4, 2.4);
            break;
        case Glyph::Gauge: // a dial with its needle
            p.drawArc(QRectF(2.5, 4, 15, 15), 0, 180 * 16);
            p.drawLine(QPointF(2.5, 11.5), QPointF(17.5, 11.5));
            p.drawLine(QPointF(10, 11.5), QPointF(13.8, 6.8));
            p.setBrush(ink);
            p.drawEllipse(QPointF(10, 11.5), 1.4, 1.4);
            break;
        case Glyph::Desktop: // a monitor with two icons on its screen
            drawMonitor(p);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(5, 6, 2.4, 2.4), 0.6, 0.6);
            p.drawRoundedRect(QRectF(5, 9.5, 2.4, 2.4), 0.6, 0.6);
            break;
        case Glyph::DesktopOff: // the monitor, its icons struck out
            drawMonitor(p);
            strikeOut(p, ink);
            break;
        case Glyph::Sun: // a disc and its eight rays
            p.drawEllipse(QPointF(10, 10), 3.4, 3.4);
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(10, 10);
                p.rotate(45.0 * i);
                p.drawLine(QPointF(0, -5.9), QPointF(0, -7.6));
                p.restore();
            }
            break;
        case Glyph::Moon: // a crescent, filled
            p.setBrush(ink);
            p.drawPath(crescent(QPointF(9.5, 10.5), 6.5, QPointF(13.5, 6.5), 5.2));
            break;
        case Glyph::Eye: // an open eye
            p.drawPath(eyeOutline());
            p.drawEllipse(QPointF(10, 10), 2.6, 2.6);
            break;
        case Glyph::EyeOff: // the eye, struck out
            p.drawPath(eyeOutline());
            p.drawEllipse(QPointF(10, 10), 2.6, 2.6);
            strikeOut(p, ink);
            break;
        case Glyph::Bell: // a bell and its clapper
            p.drawPath(bellOutline());
            p.drawArc(QRectF(8.2, 14.8, 3.6, 3), 180 * 16, 180 * 16);
            break;
        case Glyph::BellOff: // the bell, struck out
            p.drawPath(bellOutline());
            p.drawArc(QRectF(8.2, 14.8, 3.6, 3), 180 * 16, 180 * 16);
            strikeOut(p, ink);
            break;
        case Glyph::Sunset:   // a sun half down behind the horizon
        case Glyph::SunsetOn: // the same, its half disc filled
            if (kind == Glyph::SunsetOn)
                p.setBrush(ink);
            p.drawChord(QRectF(5.5, 8, 9, 9), 0, 180 * 16);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(2.5, 12.5), QPointF(17.5, 12.5));
            p.drawLine(QPointF(6, 15.8), QPointF(14, 15.8));
            p.drawLine(QPointF(10, 3), QPointF(10, 5));
            p.drawLine(QPointF(4.3, 6.3), QPointF(5.6, 7.6));
            p.drawLine(QPointF(15.7, 6.3), QPointF(14.4, 7.6));
            break;
        case Glyph::Dock: // a screen with its dock along the bottom
            p.drawRoundedRect(QRectF(2.5, 3.5, 15, 13), 2, 2);
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(5.5, 12.2, 9, 2), 1, 1);
            break;
        case Glyph::DockOff: { // the screen, its dock gone below the edge
            p.drawRoundedRect(QRectF(2.5, 3.5, 15, 13), 2, 2);
            const QPointF chevron[] = {{7.5, 11}, {10, 13.3}, {12.5, 11}};
            p.drawPolyline(chevron, 3);
            break;
        }
        case Glyph::Bluetooth: { // the rune
            const QPointF rune[] = {{5.5, 6.5}, {14, 13.5}, {10, 17}, {10, 3}, {14, 6.5}, {5.5, 13.5}};
            p.drawPolyline(rune, 6);
            break;
        }
        case Glyph::ScreenSaver: { // a monitor with a sparkle on its screen
            drawMonitor(p);
            QPainterPath star;
            star.moveTo(10, 5.3);
            star.quadTo(10.4, 8.3, 13, 8.75);
            star.quadTo(10.4, 9.2, 10, 12.2);
            star.quadTo(9.6, 9.2, 7, 8.75);
            star.quadTo(9.6, 8.3, 10, 5.3);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPath(star);
            break;
        }
        case Glyph::Coffee: // a cup with its handle and steam
            p.drawRoundedRect(QRectF(3.5, 8.5, 10, 8.5), 1.5, 2.5);
            p.drawArc(QRectF(11, 10, 5.5, 4.8), -90 * 16, 180 * 16);
            p.drawLine(QPointF(7, 3.2), QPointF(7, 6));
            p.drawLine(QPointF(10, 3.2), QPointF(10, 6));
            break;
        }
    };
}

// A quick-actions icon: a navigation glyph on a soft disc of its own colour.
Painter quickIcon(Glyph kind, QColor ink)
{
    return [=](QPainter& p, const QRectF& r) {
        QColor disc = ink;
        disc.setAlphaF(0.1f);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(r);
        // The glyph on a layer of its own: a struck-out glyph clears a gap that must not cut the disc.
        const double inset = r.width() * 0.2;
        QImage layer(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(inset, inset);
        glyph(kind, ink)(lp, QRectF(0, 0, r.width() - 2 * inset, r.height() - 2 * inset));
        lp.end();
        p.drawImage(r.topLeft(), layer);
    };
}

// A switch's face: a pill in `track` with a white knob at the right (on) or the left (off), all at
// `opacity` (the disabled faces).
Painter switchFace(QColor track, bool on, double opacity)
{
    return [=](QPainter& p, const QRectF& r) {
        p.setOpacity(opacity);
        const QRectF pill = r.adjusted(1, 1, -1, -1);
        const double radius = pill.height() / 2;
        QPainterPath path;
        path.addRoundedRect(pill, radius, radius);
        p.fillPath(path, track);
        const double knobRadius = radius - 2.5;
        const QPointF centre(on ? pill.right() - radius : pill.left() + radius, pill.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0, 0, 0, 0.12));
        p.drawEllipse(centre + QPointF(0, 0.8), knobRadius, knobRadius);
        p.setBrush(kWhite);
        p.drawEllipse(centre, knobRadius, knobRadius);
    };
}

// The junk cleaner's detail button: a small light disc with a chevron pointing right, at the right
// of the image so that a little space stays between the title it follows and the disc.
Painter detailButton(QColor disc, QColor ink)
{
    return [=](QPainter& p, const QRectF& r) {
        const double side = r.height();
        p.translate(r.right() - side, r.top());
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF points[] = {{side * 0.43, side * 0.3}, {side * 0.62, side * 0.5}, {side * 0.43, side * 0.7}};
        p.drawPolyline(points, 3);
    };
}

// A round back button: a disc with a hairline edge and an arrow pointing left.
Painter backButton(QColor disc, QColor edge, QColor ink)
{
    return [=](QPainter& p, const QRectF& r) {
        p.setPen(QPen(edge, 1));
        p.setBrush(disc);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        const double w = r.width();
        const double h = r.height();
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(w * 0.3, h * 0.5), QPointF(w * 0.7, h * 0.5));
        const QPointF head[] = {{w * 0.46, h * 0.33}, {w * 0.3, h * 0.5}, {w * 0.46, h * 0.67}};
        p.drawPolyline(head, 3);
    };
}

// A round add button: a disc with a hairline edge and a plus.
Painter addButton(QColor disc, QColor edge, QColor ink)
{
    return [=](QPainter& p, const QRectF& r) {
        p.setPen(QPen(edge, 1));
        p.setBrush(disc);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        const double w = r.width();
        const double h = r.height();
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(w * 0.5, h * 0.3), QPointF(w * 0.5, h * 0.7));
        p.drawLine(QPointF(w * 0.3, h * 0.5), QPointF(w * 0.7, h * 0.5));
    };
}

// A round empty-the-list button: a disc with a hairline edge and a cross.
Painter emptyButton(QColor disc, QColor edge, QColor ink)
{
    return [=](QPainter& p, const QRectF& r) {
        p.setPen(QPen(edge, 1));
        p.setBrush(disc);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        const double w = r.width();
        const double h = r.height();
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(w * 0.35, h * 0.35), QPointF(w * 0.65, h * 0.65));
        p.drawLine(QPointF(w * 0.65, h * 0.35), QPointF(w * 0.35, h * 0.65));
    };
}

// The "open in the file manager" mark of the detail lists: a magnifier.
Painter magnifier(QColor ink)
{
    return [=](QPainter& p, const QRectF& r) {
        p.scale(r.width() / 16.0, r.height() / 16.0);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(6.8, 6.8), 4.3, 4.3);
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
    };
}

enum class Category { System, App, Email, Trash, Developer, Chat };

// A junk category's icon: a coloured rounded tile with a white line drawing, on a 24-point grid.
Painter categoryIcon(Category kind, QColor tile)
{
    return [=](QPainter& p, const QRectF& r) {
        QPainterPath face;
        face.addRoundedRect(r.adjusted(2, 2, -2, -2), r.width() * 0.22, r.width() * 0.22);
        p.fillPath(face, tile);
        p.scale(r.width() / 24.0, r.height() / 24.0);
        QPen pen(kWhite, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (kind) {
        case Category::System: { // a gear
            p.setBrush(kWhite);
            QPainterPath gear;
            for (int i = 0; i < 8; ++i) {
                QPainterPath tooth;
                tooth.addRoundedRect(QRectF(-1.4, -7.2, 2.8, 3.2), 0.6, 0.6);
                gear.addPath(QTransform().translate(12, 12).rotate(45.0 * i).map(tooth));
            }
            QPainterPath ring;
            ring.addEllipse(QPointF(12, 12), 5, 5);
            gear = gear.united(ring);
            QPainterPath hole;
            hole.addEllipse(QPointF(12, 12), 2.2, 2.2);
            p.setPen(Qt::NoPen);
            p.drawPath(gear.subtracted(hole));
            break;
        }
        case Category::App: // four application tiles
            for (double x : {6.5, 12.5})
                for (double y : {6.5, 12.5})
                    p.drawRoundedRect(QRectF(x, y, 5, 5), 1.4, 1.4);
            break;
        case Category::Email: { // an envelope
            p.drawRoundedRect(QRectF(5.5, 7.5, 13, 9), 1.4, 1.4);
            const QPointF flap[] = {{5.8, 8}, {12, 12.6}, {18.2, 8}};
            p.drawPolyline(flap, 3);
            break;
        }
        case Category::Trash: // a trash can with its lid
            p.drawLine(QPointF(6.5, 8), QPointF(17.5, 8));
            p.drawRoundedRect(QRectF(10, 5.5, 4, 2.5), 0.8, 0.8);
            p.drawRoundedRect(QRectF(8, 8, 8, 10.5), 1.5, 1.5);
            p.drawLine(QPointF(10.6, 10.8), QPointF(10.6, 15.8));
            p.drawLine(QPointF(13.4, 10.8), QPointF(13.4, 15.8));
            break;
        case Category::Developer: { // code brackets and a slash
            const QPointF left[] = {{9.5, 8}, {5.8, 12}, {9.5, 16}};
            const QPointF right[] = {{14.5, 8}, {18.2, 12}, {14.5, 16}};
            p.drawPolyline(left, 3);
            p.drawPolyline(right, 3);
            p.drawLine(QPointF(13.2, 7.2), QPointF(10.8, 16.8));
            break;
        }
        case Category::Chat: { // a speech bubble with three dots
            QPainterPath bubble;
            bubble.addRoundedRect(QRectF(5.5, 6.5, 13, 9.5), 3, 3);
            QPainterPath tail;
            tail.moveTo(8.5, 15);
            tail.lineTo(7.5, 18.5);
            tail.lineTo(11.5, 15.5);
            tail.closeSubpath();
            p.drawPath(bubble.united(tail));
            p.setPen(Qt::NoPen);
            p.setBrush(kWhite);
            for (double x : {9.0, 12.0, 15.0})
                p.drawEllipse(QPointF(x, 11.2), 1, 1);
            break;
        }
        }
    };
}

// One frame of a busy spinner: twelve spokes fading round the circle.
Painter spinner(QColor ink)
{
    return [=](QPainter& p, const QRectF& r) {
        const double side = std::min(r.width(), r.height());
        p.translate(r.center());
        for (int i = 0; i < 12; ++i) {
            QColor spoke = ink;
            spoke.setAlphaF(float(0.2 + 0.8 * i / 11.0));
            p.setPen(QPen(spoke, side * 0.09, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
            p.rotate(30);
        }
    };
}

enum class Symbol { Documents, Caution, Folder };

// The platform's named images that the junk trees use: several documents, a warning sign, a folder.
Painter symbol(Symbol kind)
{
    return [=](QPainter& p, const QRectF& r) {
        p.scale(r.width() / 32.0, r.height() / 32.0);
        switch (kind) {
        case Symbol::Documents: { // three sheets, fanned
            const QColor paper = rgb(250, 250, 252);
            const QPen edge(rgb(150, 152, 165), 1);
            for (int i = 0; i < 3; ++i) {
                QPainterPath sheet;
                sheet.addRoundedRect(QRectF(5 + 4 * i, 3 + 3 * i, 16, 20), 1.5, 1.5);
                p.fillPath(sheet, paper);
                p.strokePath(sheet, edge);
            }
            p.setPen(QPen(rgb(170, 172, 185), 1.2, Qt::SolidLine, Qt::RoundCap));
            for (double y : {15.0, 18.0, 21.0, 24.0})
                p.drawLine(QPointF(16.5, y), QPointF(26, y));
            break;
        }
        case Symbol::Caution: { // a yellow triangle with an exclamation mark
            QPainterPath sign;
            sign.moveTo(16, 3.5);
            sign.lineTo(29.5, 27.5);
            sign.lineTo(2.5, 27.5);
            sign.closeSubpath();
            p.setPen(QPen(rgb(224, 170, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(rgb(255, 204, 0));
            p.drawPath(sign);
            p.setPen(QPen(rgb(60, 50, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16, 11.5), QPointF(16, 19));
            p.drawPoint(QPointF(16, 23.3));
            break;
        }
        case Symbol::Folder: { // a blue folder with its tab
            QPainterPath back;
            back.moveTo(3, 8);
            back.lineTo(3, 6.5);
            back.quadTo(3, 5, 4.5, 5);
            back.lineTo(12, 5);
            back.lineTo(14.5, 8);
            back.lineTo(27.5, 8);
            back.quadTo(29, 8, 29, 9.5);
            back.lineTo(29, 12);
            back.lineTo(3, 12);
            back.closeSubpath();
            p.fillPath(back, rgb(84, 160, 240));
            QPainterPath front;
            front.addRoundedRect(QRectF(3, 10, 26, 17), 2, 2);
            p.fillPath(front, rgb(112, 184, 250));
            break;
        }
        }
    };
}

// The application's icon: a blue tile with a white dial.
Painter appIcon()
{
    return [](QPainter& p, const QRectF& r) {
        QPainterPath tile;
        tile.addRoundedRect(r.adjusted(8, 8, -8, -8), 26, 26);
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, rgb(112, 110, 255));
        fill.setColorAt(1, rgb(58, 56, 214));
        p.fillPath(tile, fill);
        const double inset = r.width() * 0.22;
        p.save();
        p.translate(r.x() + inset, r.y() + inset);
        glyph(Glyph::Gauge, kWhite)(p, QRectF(0, 0, r.width() - 2 * inset, r.height() - 2 * inset));
        p.restore();
    };
}

const std::vector<ImageEntry>& images()
{
    const QSize button(120, 32);
    const QSize box(16, 16);
    const QSize glyphSize(40, 40); // drawn at twice the 20-point size they are shown at
    const QSize detailSize(25, 20);
    const QSize backSize(32, 32);
    const QSize categorySize(48, 48);
    const QSize symbolSize(32, 32);
    const QSize faceSize(46, 26);
    const QSize quickIconSize(96, 96);
    const QColor kNavBlue = rgb(25, 91, 224);
    const QColor priEdge = rgb(255, 255, 255, 0.28);
    const QColor secEdge = rgb(170, 169, 177, 0.26);
    const Painter disabledButton = roundedButton(rgb(224, 224, 229, 0.78), rgb(190, 190, 198, 0.42));

    static const std::vector<ImageEntry> table = {
        // Push buttons: primary, the scan button (primary too) and secondary, in their four states.
        {"btn_pri", button, roundedButton(rgb(70, 76, 240, 0.98), priEdge)},
        {"btn_pri_press", button, roundedButton(rgb(55, 69, 220), priEdge)},
        {"btn_pri_hover", button, roundedButton(rgb(91, 91, 255), priEdge)},
        {"btn_pri_disable", button, disabledButton},
        {"new_btn_scan", button, roundedButton(rgb(70, 76, 240, 0.98), priEdge)},
        {"new_btn_scan_press", button, roundedButton(rgb(55, 69, 220), priEdge)},
        {"new_btn_scan_hover", button, roundedButton(rgb(91, 91, 255), priEdge)},
        {"new_btn_scan_disable", button, disabledButton},
        {"btn_sec", button, roundedButton(rgb(232, 230, 233, 0.92), secEdge)},
        {"btn_sec_press", button, roundedButton(rgb(218, 217, 221, 0.94), secEdge)},
        {"btn_sec_hover", button, roundedButton(rgb(238, 237, 240, 0.98), secEdge)},
        {"btn_sec_disable", button, disabledButton},

        // Check boxes of the lists.
        {"checkbox-checked", box, checkBox(kBlue, kBlue, Mark::Tick)},
        {"checkbox-halfchecked", box, checkBox(kBlue, kBlue, Mark::Dash)},
        {"checkbox-unsel", box, checkBox(kWhite, rgb(170, 169, 177), Mark::None)},
        {"checkbox-unsel-disable", box, checkBox(rgb(236, 236, 240), rgb(205, 205, 212), Mark::None)},

        // The navigation pane's icons: the plain form in the icons' blue, the "_click" form (a
        // selected cell on systems that do not tint template images) in white.
        {"ic_junk", glyphSize, glyph(Glyph::Junk, kNavBlue)},
        {"ic_junk_click", glyphSize, glyph(Glyph::Junk, kWhite)},
        {"ic_app", glyphSize, glyph(Glyph::App, kNavBlue)},
        {"ic_app_click", glyphSize, glyph(Glyph::App, kWhite)},
        {"ic_uninstall", glyphSize, glyph(Glyph::Uninstall, kNavBlue)},
        {"ic_uninstall_click", glyphSize, glyph(Glyph::Uninstall, kWhite)},
        {"ic_browser", glyphSize, glyph(Glyph::Browser, kNavBlue)},
        {"ic_browser_click", glyphSize, glyph(Glyph::Browser, kWhite)},
        {"ic_duplicates", glyphSize, glyph(Glyph::Duplicates, kNavBlue)},
        {"ic_duplicates_click", glyphSize, glyph(Glyph::Duplicates, kWhite)},
        {"ic_large_file", glyphSize, glyph(Glyph::LargeFile, kNavBlue)},
        {"ic_large_file_click", glyphSize, glyph(Glyph::LargeFile, kWhite)},
        {"ic_shredder", glyphSize, glyph(Glyph::Shredder, kNavBlue)},
        {"ic_shredder_click", glyphSize, glyph(Glyph::Shredder, kWhite)},
        {"ic_login", glyphSize, glyph(Glyph::Login, kNavBlue)},
        {"ic_login_click", glyphSize, glyph(Glyph::Login, kWhite)},
        {"ic_disk", glyphSize, glyph(Glyph::Disk, kNavBlue)},
        {"ic_disk_click", glyphSize, glyph(Glyph::Disk, kWhite)},
        {"ic_switch", glyphSize, glyph(Glyph::Switch, kNavBlue)},
        {"ic_switch_click", glyphSize, glyph(Glyph::Switch, kWhite)},

        // The disk page: a row's disk (ejectable, the start volume, another internal one) and the
        // selected row's action buttons, whose green titles stand on a light face.
        {"ic_disk_out", glyphSize, glyph(Glyph::Disk, rgb(74, 186, 71))},
        {"ic_disk_os", glyphSize, glyph(Glyph::Disk, kNavBlue)},
        {"ic_disk_in", glyphSize, glyph(Glyph::Disk, rgb(120, 124, 140))},
        {"btn_format", button, roundedButton(rgb(255, 255, 255), rgb(74, 186, 71, 0.55))},
        {"btn_format_press", button, roundedButton(rgb(226, 243, 225), rgb(74, 186, 71, 0.8))},
        {"btn_format_hover", button, roundedButton(rgb(240, 250, 239), rgb(74, 186, 71, 0.7))},
        {"btn_format_disable", button, roundedButton(rgb(250, 250, 251), rgb(226, 226, 226))},

        // The quick-actions page: the switches' faces (on in the accent colour, off in grey, each
        // faded while the switch cannot be pressed) and the icons beside them, drawn at twice the
        // 48 points they are shown at.
        {"Active", faceSize, switchFace(kBlue, true, 1.0)},
        {"Active_disable", faceSize, switchFace(kBlue, true, 0.4)},
        {"Disabled", faceSize, switchFace(rgb(203, 203, 211), false, 1.0)},
        {"Disabled_disable", faceSize, switchFace(rgb(203, 203, 211), false, 0.5)},
        {"ic_desktop", quickIconSize, quickIcon(Glyph::Desktop, kNavBlue)},
        {"ic_desk_off", quickIconSize, quickIcon(Glyph::DesktopOff, kNavBlue)},
        {"ic_light", quickIconSize, quickIcon(Glyph::Sun, kNavBlue)},
        {"ic_dark", quickIconSize, quickIcon(Glyph::Moon, kNavBlue)},
        {"ic_hide", quickIconSize, quickIcon(Glyph::EyeOff, kNavBlue)},
        {"ic_unhide", quickIconSize, quickIcon(Glyph::Eye, kNavBlue)},
        {"ic_screensaver", quickIconSize, quickIcon(Glyph::ScreenSaver, kNavBlue)},
        {"ic_coffee", quickIconSize, quickIcon(Glyph::Coffee, kNavBlue)},
        {"ic_notice", quickIconSize, quickIcon(Glyph::Bell, kNavBlue)},
        {"ic_notice_close", quickIconSize, quickIcon(Glyph::BellOff, kNavBlue)},
        {"ic_Night", quickIconSize, quickIcon(Glyph::Sunset, kNavBlue)},
        {"ic_Nighton", quickIconSize, quickIcon(Glyph::SunsetOn, kNavBlue)},
        {"ic_dock", quickIconSize, quickIcon(Glyph::Dock, kNavBlue)},
        {"ic_dock_off", quickIconSize, quickIcon(Glyph::DockOff, kNavBlue)},
        {"ic_bluetooth", quickIconSize, quickIcon(Glyph::Bluetooth, kNavBlue)},

        // The junk cleaner: the overview rows' detail button, the back button, the detail lists'
        // open mark, the categories' icons and the rows' busy picture.
        {"btn_detail", detailSize, detailButton(rgb(236, 236, 246), kBlue)},
        {"btn_detail_press", detailSize, detailButton(rgb(218, 218, 240), rgb(55, 69, 220))},
        {"btn_detail_back", backSize, backButton(kWhite, rgb(200, 200, 208), rgb(90, 90, 104))},
        {"btn_detail_back_press", backSize, backButton(rgb(226, 226, 234), rgb(190, 190, 198), rgb(60, 60, 74))},
        {"btn_detail_back_hover", backSize, backButton(rgb(240, 240, 255), rgb(170, 168, 245), kBlue)},
        {"btn_detail_back_disable", backSize, backButton(rgb(244, 244, 247), rgb(220, 220, 226), rgb(190, 190, 198))},
        {"ic_open", box, magnifier(rgb(120, 120, 134))},

        // The startup items' add button.
        {"btn_add", backSize, addButton(kWhite, rgb(200, 200, 208), kBlue)},
        {"btn_add_press", backSize, addButton(rgb(226, 226, 234), rgb(190, 190, 198), rgb(55, 69, 220))},
        {"btn_add_hover", backSize, addButton(rgb(240, 240, 255), rgb(170, 168, 245), kBlue)},
        {"btn_add_disable", backSize, addButton(rgb(244, 244, 247), rgb(220, 220, 226), rgb(190, 190, 198))},
        // The shredder list's empty button and its header box once a run has ended.
        {"btn_empty", backSize, emptyButton(kWhite, rgb(200, 200, 208), rgb(90, 90, 104))},
        {"btn_empty_press", backSize, emptyButton(rgb(226, 226, 234), rgb(190, 190, 198), rgb(60, 60, 74))},
        {"btn_empty_hover", backSize, emptyButton(rgb(240, 240, 255), rgb(170, 168, 245), kBlue)},
        {"btn_empty_disable", backSize, emptyButton(rgb(244, 244, 247), rgb(220, 220, 226), rgb(190, 190, 198))},
        {"checkbox_no", box, checkBox(rgb(236, 236, 240), rgb(205, 205, 212), Mark::None)},
        {"icon_system@2x", categorySize, categoryIcon(Category::System, rgb(74, 120, 245))},
        {"icon_app@2x", categorySize, categoryIcon(Category::App, rgb(120, 92, 240))},
        {"icon_email@2x", categorySize, categoryIcon(Category::Email, rgb(245, 150, 50))},
        {"icon_trash@2x", categorySize, categoryIcon(Category::Trash, rgb(232, 86, 86))},
        {"ic_xcode@2x", categorySize, categoryIcon(Category::Developer, rgb(40, 170, 190))},
        {"ic_media@2x", categorySize, categoryIcon(Category::Chat, rgb(60, 185, 100))},
        {"loading", QSize(24, 24), spinner(rgb(120, 120, 134))},

        // The platform's named images used by the junk trees.
        {"MultipleDocuments", symbolSize, symbol(Symbol::Documents)},
        {"Caution", symbolSize, symbol(Symbol::Caution)},
        {"Folder", symbolSize, symbol(Symbol::Folder)},

        // The status item's icon, a template image (black; the program tints it), and the
        // application's icon.
        {"menuBar", glyphSize, glyph(Glyph::Gauge, rgb(0, 0, 0))},
        {"AppIcon", QSize(128, 128), appIcon()},
    };
    return table;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: imagegen <output-folder> [name ...]\n");
        return 2;
    }
    const QDir out(args.first());
    if (!out.exists()) {
        std::fprintf(stderr, "imagegen: no such folder: %s\n", qPrintable(args.first()));
        return 2;
    }
    const QStringList only = args.mid(1);

    int written = 0;
    for (const ImageEntry& entry : images()) {
        const QString name = QString::fromLatin1(entry.name);
        if (!only.isEmpty() && !only.contains(name))
            continue;
        QImage image(entry.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        entry.paint(painter, QRectF(QPointF(0, 0), QSizeF(entry.size)));
        painter.end();
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "imagegen: cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    }
    if (!only.isEmpty() && written != only.size()) {
        std::fprintf(stderr, "imagegen: some names are not in the table\n");
        return 1;
    }
    return 0;
}
