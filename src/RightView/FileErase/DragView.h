#pragma once

#include "Public/FileDropView.h"

#include <QStringList>

class DragViewDelegate;

// A drop area of the shredder page: it takes dragged file names, any number of files and folders,
// and hands them all to the delegate. A click tells the delegate, which opens the panel. The
// delegate is not owned.
class DragView : public FileDropView
{
    Q_OBJECT
public:
    explicit DragView(QWidget* parent = nullptr);

    DragViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DragViewDelegate* delegate) { m_delegate = delegate; }

    void viewDragAction(const QStringList& paths);

protected:
    bool acceptsNames(const QMimeData* data) const override;
    NameDrop takeNames(const QMimeData* data) override;
    void clicked() override;

private:
    DragViewDelegate* m_delegate = nullptr;
};
