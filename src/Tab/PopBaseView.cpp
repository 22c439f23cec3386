/*
 * Places the slider and the button in a fixed column and turns the pointer's leaving into
 * mouseExitForPopView, which is chained to mouseExitForPopVC.
 */
#include "Tab/PopBaseView.h"

#include "Tab/CustomSlider.h"

#include <QPushButton>

PopBaseView::PopBaseView(const QString& sliderIdentifier, double sliderMaximum, QWidget* parent)
    : QWidget(parent)
{
    resize(32, 130);
    m_slider = new CustomSlider(sliderIdentifier, sliderMaximum, this);
    // Centres the 20-wide slider: (32 - 20) * 0.5 gives x = 6. It uses width(), so resize must
    // come first.
    m_slider->setGeometry(int((width() - 20) * 0.5f), 10, 20, 85);
    m_closeButton = new QPushButton(this);
    m_closeButton->setFlat(true);
    m_closeButton->setGeometry(4, 100, 24, 24);
    m_closeButton->setIconSize(QSize(20, 20));
    m_closeButton->setStyleSheet(QStringLiteral("border: none;"));
    connect(this, &PopBaseView::mouseExitForPopView, this, &PopBaseView::mouseExitForPopVC);
}

void PopBaseView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit mouseExitForPopView();
}
