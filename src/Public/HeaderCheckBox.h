#pragma once

#include "Public/CheckBoxImage.h"

#include <QPointer>
#include <QString>
#include <QToolButton>

class CheckedTableModel;
class QHeaderView;

// The select-all box over a checked list's box column: a 16 × 16 image without a frame, 24 from
// the header's left edge and 5 from its top. It shows the image of the selection state its owner
// gives it, and a click asks the list's model to choose all rows or none by the list's own rule;
// the model then tells its owner (CheckedTableModel::choiceChanged).
class HeaderCheckBox : public QToolButton
{
    Q_OBJECT
public:
    HeaderCheckBox(QHeaderView* header, CheckedTableModel* model);

    // The image shown, by name ("checkbox-…").
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name);
    // The image of a selection state.
    void showState(CheckBoxImage::State state) { setImageName(CheckBoxImage::forState(state)); }

private:
    QPointer<CheckedTableModel> m_model;
    QString m_imageName;
};
