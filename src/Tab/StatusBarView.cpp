#include "Tab/StatusBarView.h"

#include "Public/TemplateImage.h"
#include "Tab/StatusBarViewDelegate.h"

#include <QApplication>
#include <QPalette>
#include <QSystemTrayIcon>

StatusBarView::StatusBarView() : m_iconImage(imageNamed(QStringLiteral("menuBar")))
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setToolTip(QStringLiteral("Velmora"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            mouseDown();
    });
    changeTabarIconImage();
    m_trayIcon->show();
}

StatusBarView::~StatusBarView() = default;

void StatusBarView::changeTabarIconImage()
{
    if (!m_trayIcon)
        return;
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    m_trayIcon->setIcon(QIcon(tintedTemplateImage(m_iconImage, ink)));
}

void StatusBarView::setSystemName(const QString& name)
{
    std::lock_guard lock(m_textLock);
    m_systemName = name;
}

QString StatusBarView::systemName() const
{
    std::lock_guard lock(m_textLock);
    return m_systemName;
}

void StatusBarView::setSystemFreeSize(const QString& freeSize)
{
    std::lock_guard lock(m_textLock);
    m_systemFreeSize = freeSize;
}

QString StatusBarView::systemFreeSize() const
{
    std::lock_guard lock(m_textLock);
    return m_systemFreeSize;
}

void StatusBarView::mouseDown()
{
    if (!m_delegate)
        return;
    m_delegate->getSystemInfo();
    m_delegate->showMainWindow();
}
