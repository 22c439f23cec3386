#pragma once

#include <QStringList>
#include <QWidget>

class DragViewDelegate;
class QMimeData;

// A drop area of the shredder page: it takes dragged file names, any number of files and folders,
// and hands them all to the delegate; TIFF image data is only redisplayed; anything else is
// refused. A click tells the delegate, which opens the panel. The delegate is not owned.
class DragView : public QWidget
{
    Q_OBJECT
public:
    explicit DragView(QWidget* parent = nullptr);

    DragViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DragViewDelegate* delegate) { m_delegate = delegate; }

    // Whether a drag offers something this view takes.
    static bool acceptsDrag(const QMimeData* data);
    // The drop: image data answers YES and redisplays (none: NO); file names answer YES and go to
    // viewDragAction; anything else answers NO.
    bool performDragOperation(const QMimeData* data);
    void viewDragAction(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DragViewDelegate* m_delegate = nullptr;
};
