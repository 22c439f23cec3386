/*
 * Shows progress by sliding one image over another. The timer only calls the target; the image
 * moves when baseNumberSetPrograss is given a percentage.
 */
#include "RightView/Duplicate/Animation.h"

#include <QPixmap>

Animation::Animation(QWidget* parent) : QWidget(parent)
{
    const QPixmap track(QStringLiteral(":/images/bottom_prograss.png"));
    const QPixmap moving(QStringLiteral(":/images/animation_prograss.png"));
    m_bottomView = new QLabel(this);
    m_bottomView->setPixmap(track);
    m_bottomView->setGeometry(0, 0, track.width(), track.height());
    // A child of the track label, so whatever lies left of the track is clipped.
    m_prograssView = new QLabel(m_bottomView);
    m_prograssView->setPixmap(moving);
    m_prograssView->setScaledContents(true);
    m_prograssView->setGeometry(m_goPrograss, 0, moving.width(), moving.height());
    m_timer.setInterval(int(m_timeSize * 1000));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_target)
            m_target();
    });
}

void Animation::startUpdatePrograss()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void Animation::baseNumberSetPrograss(int percent)
{
    const QSize size = m_bottomView->size();
    // On a track 310 wide, 50 gives x = 155 − 310 = −155 and 100 gives 0.
    m_prograssView->setGeometry(slideX(percent, size.width()), 0, size.width(), size.height());
}

void Animation::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    const QSize size = m_bottomView->size();
    m_goPrograss = 0;
    m_prograssView->setGeometry(0, 0, size.width(), size.height());
    // Only the stored number changes here; the image stays at x = 0, covering the track.
    m_goPrograss = -size.width();
}
