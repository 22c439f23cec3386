#pragma once

#include <QAbstractButton>

class QLabel;

// The status panel's text button: a title in grey, 14 pt, centred, over a rounded fill that turns
// green while pressed (and a lighter green under the pointer). It reacts to clicks only after it
// has been switched on with setButtonEnabled(true).
class TabBarWButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TabBarWButton(QWidget* parent = nullptr);

    void setTextWithName(const QString& text);
    QString textWithName() const;
    // Whether clicks are taken (false until set).
    void setButtonEnabled(bool enabled);
    bool buttonEnabled() const { return m_isDisabled; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QLabel* m_textField = nullptr;
    bool m_isTracking = false;
    bool m_isFocus = false;
    bool m_isDisabled = false; // holds the enabled state: clicks are taken while it is set
};
