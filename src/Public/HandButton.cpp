#include "Public/HandButton.h"

// Qt shows a widget's cursor exactly while the mouse is over it and restores the arrow when it
// leaves, which is the whole of this button's behaviour.
HandButton::HandButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

HandButton::HandButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setCursor(Qt::PointingHandCursor);
}
