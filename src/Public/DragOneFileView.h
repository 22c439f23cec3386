#pragma once

#include "Public/FileDropView.h"

#include <QString>

class DragOneFileViewDelegate;

// The drop target for one folder, shared by the duplicate and large-file screens. Of dragged file
// names it takes the first when it is an existing folder, which goes to the delegate; a click tells
// the delegate.
class DragOneFileView : public FileDropView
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

    void viewDragAction(const QString& path);

protected:
    bool acceptsNames(const QMimeData* data) const override;
    NameDrop takeNames(const QMimeData* data) override;
    void clicked() override;

private:
    DragOneFileViewDelegate* m_delegate = nullptr;
};
