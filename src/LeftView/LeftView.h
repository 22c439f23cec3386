#pragma once

#include <QWidget>

// The navigation pane's background: a soft vertical gradient, pink at the top through lavender to
// a pale blue at the bottom, drawn over whatever lies behind the pane (the view is not opaque).
class LeftView : public QWidget
{
    Q_OBJECT

public:
    explicit LeftView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
