#pragma once

#include <QWidget>

class QMimeData;

// A drop area for dragged files, shared by the file tools' start views: it takes file names and
// TIFF image data (which it only redisplays) and reports a click anywhere in it. What it takes
// from the names is its subclass's.
class FileDropView : public QWidget
{
    Q_OBJECT
public:
    explicit FileDropView(QWidget* parent = nullptr);

    // Whether a drag offers something this view takes: image data, or names it accepts.
    bool acceptsDrag(const QMimeData* data) const;
    // The drop: image data answers YES and redisplays (empty data: NO); names answer what
    // takeNames says; a drop with neither is logged and answers NO.
    bool performDragOperation(const QMimeData* data);

protected:
    enum class NameDrop { Taken, Refused, NoNames };
    virtual bool acceptsNames(const QMimeData* data) const = 0;
    virtual NameDrop takeNames(const QMimeData* data) = 0;
    virtual void clicked() = 0;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
