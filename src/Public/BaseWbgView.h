#pragma once

#include <QWidget>

// Told when the mouse enters (false) or leaves (true) a BaseWbgView.
class BaseWbgViewDelegate
{
public:
    virtual ~BaseWbgViewDelegate() = default;
    virtual void dropMouseEixtView(bool exited) = 0;
};

// A translucent dark rounded backdrop that reports the mouse entering and leaving it. The delegate is
// not owned; without one the backdrop only draws.
class BaseWbgView : public QWidget
{
    Q_OBJECT

public:
    explicit BaseWbgView(QWidget* parent = nullptr);

    BaseWbgViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(BaseWbgViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    BaseWbgViewDelegate* m_delegate = nullptr;
};
