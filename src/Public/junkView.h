#pragma once

#include <QWidget>

// A plain white view: the junk cleaner's scanning screen, each overview row's loading view and the
// large-file screen's backdrop. It paints its whole rectangle on every redraw, whatever part of it
// was asked for, so nothing behind it ever shows through.
class junkView : public QWidget
{
    Q_OBJECT

public:
    explicit junkView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
