#pragma once

#include <QString>
#include <QWidget>

class DragOneFileViewDelegate;
class QMimeData;

// The drop target for one folder, shared by the duplicate and large-file screens. It takes dragged
// file names and TIFF image data; a dropped folder goes to the delegate, image data is only
// redisplayed, anything else is refused. A click tells the delegate.
class DragOneFileView : public QWidget
{
    Q_OBJECT
public:
    explicit DragOneFileView(QWidget* parent = nullptr);

    // Not owned; the owner clears it or outlives the view.
    DragOneFileViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DragOneFileViewDelegate* delegate) { m_delegate = delegate; }

    // The folder panel both screens open from their "添加" button or a click on this view: folders
    // only, starting in startFolder; empty when it was cancelled.
    static QString chooseFolder(QWidget* parent, const QString& startFolder);

    // Whether a drag offers something this view takes.
    static bool acceptsDrag(const QMimeData* data);
    // The drop: image data answers YES and redisplays; the first file name answers YES when it is
    // an existing folder (which goes to viewDragAction); anything else answers NO.
    bool performDragOperation(const QMimeData* data);
    void viewDragAction(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DragOneFileViewDelegate* m_delegate = nullptr;
};
