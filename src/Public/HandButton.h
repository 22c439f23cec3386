#pragma once

#include <QPushButton>

// A push button that shows the pointing-hand cursor while the mouse is over it (link-like buttons).
class HandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HandButton(QWidget* parent = nullptr);
    explicit HandButton(const QString& title, QWidget* parent = nullptr);
};
