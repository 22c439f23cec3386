#pragma once

#include <QWidget>

// A plain rounded panel of the status panel: the pop-overs' background (radius 15, almost white),
// and the panel's grey sections (radius 6; or radius 10 with only the lower corners rounded).
class StatusPopBgView : public QWidget
{
    Q_OBJECT
public:
    enum class Shape { PopOver, Section, LowerSection };
    explicit StatusPopBgView(QWidget* parent = nullptr, Shape shape = Shape::PopOver);
    Shape shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
};
