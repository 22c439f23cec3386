#pragma once

#include <QWidget>

// A plain white panel with corners rounded at radius 10: the shred window's background.
class bgView : public QWidget
{
    Q_OBJECT
public:
    explicit bgView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
