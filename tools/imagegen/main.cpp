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

enum class Glyph { Junk, App, Uninstall, Browser, Duplicates, LargeFile, Shredder, Login, Disk, Switch, Gauge };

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
