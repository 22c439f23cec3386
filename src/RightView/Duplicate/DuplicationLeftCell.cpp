/*
 * Lays out one category row from fixed-position labels and reports clicks by notification. A press
 * does not change the highlight itself; the observer decides which cell is selected and calls
 * setHiglightImage().
 */
#include "RightView/Duplicate/DuplicationLeftCell.h"

#include "Platform/NotificationCenter.h"

#include <QMouseEvent>

DuplicationLeftCell::DuplicationLeftCell(const QRect& frame, const QPixmap& image, const QString& title,
                                         const QString& size, qint32 rowNumber, NotificationCenter& notifications,
                                         QWidget* parent)
    : QWidget(parent), m_notifications(notifications), m_rowViewNum(rowNumber)
{
    setGeometry(frame);
    // Created first so that it lies beneath the icon, title and badge, which are later siblings.
    m_imageView = new QLabel(this);
    m_imageView->setGeometry(0, 0, 198, 39);
    m_imageView->setAutoFillBackground(true);
    auto* icon = new QLabel(this);
    icon->setGeometry(15, 8, 25, 25);
    icon->setPixmap(image.scaled(25, 25, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_title = new QLabel(title, this);
    // The title spans x 50 to 130 and the badge 130 to 194, which fits the 198 pixel background
    // without overlap.
    m_title->setGeometry(50, 10, 80, 20);
    QFont light = m_title->font();
    light.setPixelSize(13);
    light.setWeight(QFont::Light);
    m_title->setFont(light);
    m_sizeF = new QLabel(size, this);
    m_sizeF->setGeometry(130, 10, 64, 20);
    m_sizeF->setAlignment(Qt::AlignCenter);
    QFont small = m_sizeF->font();
    small.setPixelSize(10);
    m_sizeF->setFont(small);
    m_sizeF->setStyleSheet(QStringLiteral("background: #ececf0; border-radius: 9px; color: black;"));
    // Row 0 starts out selected, before any click has been reported.
    setHiglightImage(rowNumber == 0);
}

void DuplicationLeftCell::setHiglightImage(bool on)
{
    m_isSelected = on;
    m_imageView->setStyleSheet(on ? QStringLiteral("background: #e2e4eb;") : QStringLiteral("background: transparent;"));
    update();
}

void DuplicationLeftCell::setSizeTextFieldString(const QString& size) { m_sizeF->setText(size); }

void DuplicationLeftCell::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // The map travels as the notification's object, and the observer looks for the same "rowNum"
    // key there.
    m_notifications.post(QStringLiteral("refViewBgColor"), QVariantMap{{QStringLiteral("rowNum"), m_rowViewNum}});
}
