#include "Public/SortSelectBgView.h"

#include "Public/Colors.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

SortSelectBgView::SortSelectBgView(QWidget* parent) : QWidget(parent) {}

void SortSelectBgView::paintEvent(QPaintEvent* event)
{
    if (!m_isMouseIn)
        return;
    QPainter painter(this);
    // The highlight covers the area being repainted.
    painter.fillRect(event->rect(), getColor(10, 132, 255, 1));
}

void SortSelectBgView::enterEvent(QEnterEvent* event)
{
    m_isMouseIn = true;
    update();
    QWidget::enterEvent(event);
}

void SortSelectBgView::leaveEvent(QEvent* event)
{
    m_isMouseIn = false;
    update();
    QWidget::leaveEvent(event);
}

void SortSelectBgView::mousePressEvent(QMouseEvent* event)
{
    // Taken here in every case: the menu behind the row never sees it.
    event->accept();
    if (m_delegate)
        m_delegate->selectSortType(this);
}
