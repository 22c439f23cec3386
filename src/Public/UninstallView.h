#pragma once

#include <QWidget>

// A plain white background view.
class UninstallView : public QWidget
{
    Q_OBJECT
public:
    explicit UninstallView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
