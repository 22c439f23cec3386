#pragma once

#include <QWidget>

class CustomSlider;
class QPushButton;

// The root of a pop-over of the status panel: a 32 × 130 column with a vertical slider over a
// borderless image button. Tells its controller when the pointer leaves it.
class PopBaseView : public QWidget
{
    Q_OBJECT
public:
    // The slider's identifier and maximum (CustomSlider).
    PopBaseView(const QString& sliderIdentifier, double sliderMaximum, QWidget* parent = nullptr);

    CustomSlider* mySoundSlider() const { return m_slider; }
    QPushButton* closeSoundButton() const { return m_closeButton; }

signals:
    void mouseExitForPopView();
    // The same, as the pop-over's controller tells the panel.
    void mouseExitForPopVC();

protected:
    void leaveEvent(QEvent* event) override;

    CustomSlider* m_slider;
    QPushButton* m_closeButton;
};
