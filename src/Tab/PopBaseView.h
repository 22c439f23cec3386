#pragma once

#include <QWidget>

// The root of a pop-over: tells its controller when the pointer leaves it.
class PopBaseView : public QWidget
{
    Q_OBJECT
public:
    explicit PopBaseView(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void mouseExitForPopView();

protected:
    void leaveEvent(QEvent* event) override
    {
        QWidget::leaveEvent(event);
        emit mouseExitForPopView();
    }
};
