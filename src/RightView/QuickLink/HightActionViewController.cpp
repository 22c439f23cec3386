#include "RightView/QuickLink/HightActionViewController.h"

#include "LeftView/PageIds.h"
#include "Platform/NotificationCenter.h"

#include <QLabel>
#include <QStyle>

HightActionViewController::HightActionViewController(const AppServices& /*app*/)
{
    m_themeObserver = NotificationCenter::defaultCenter().addObserver(
        NotificationCenter::themeChanged, [this](const QVariant&, const QVariantMap&) { changeDarkModeBut(); });
}

HightActionViewController::~HightActionViewController() { NotificationCenter::defaultCenter().removeObserver(m_themeObserver); }

int HightActionViewController::getViewID() { return PageId::HightAction; }

bool HightActionViewController::isCanClick() { return m_isCanClick; }

void HightActionViewController::viewDidLoad() { m_isCanClick = true; }

void HightActionViewController::changeDarkModeBut()
{
    QWidget* view = getView();
    if (!view)
        return;
    view->setPalette(view->style()->standardPalette());
    const QList<QLabel*> labels = view->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
}
