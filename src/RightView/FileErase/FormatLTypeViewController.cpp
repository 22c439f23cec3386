#include "RightView/FileErase/FormatLTypeViewController.h"

#include "Platform/UserDefaults.h"
#include "RightView/FileErase/FormatLTypeVCDelegate.h"
#include "RightView/FileErase/Rules/EraseMethod.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

FormatLTypeViewController::FormatLTypeViewController(UserDefaults& defaults) : m_defaults(defaults)
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("FormatLTypeViewController"));
    const QList<EraseMethod>& methods = EraseMethod::table();
    m_view->resize(kWidth, kRowHeight * int(methods.size()));
    for (const EraseMethod& method : methods) {
        auto* row = new SortSelectBgView(m_view);
        row->setObjectName(QString::number(method.tag));
        row->setGeometry(0, method.tag * kRowHeight, kWidth, kRowHeight);
        row->setDelegate(this);
        auto* text = new QLabel(method.label, row);
        text->setGeometry(12, 0, kWidth - 24, kRowHeight);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 12px; background: transparent;"));
        m_rows << row;
        m_texts << text;
    }
    m_view->setMouseTracking(true);
    m_view->installEventFilter(this);
}

FormatLTypeViewController::~FormatLTypeViewController()
{
    for (const auto& row : std::as_const(m_rows))
        if (row)
            row->setDelegate(nullptr);
    if (m_view) {
        m_view->removeEventFilter(this);
        if (!m_view->parent())
            delete m_view;
    }
}

void FormatLTypeViewController::selectSortType(SortSelectBgView* view)
{
    if (!view)
        return;
    bool ok = false;
    int tag = view->objectName().toInt(&ok);
    if (!ok)
        tag = 0;
    delegateMouseEntered(tag);
    if (m_delegate)
        m_delegate->selectFormatbyType(tag);
}

void FormatLTypeViewController::delegateMouseEntered(int tag)
{
    EraseMethod::storeChoice(m_defaults, tag);
}

void FormatLTypeViewController::mouseEntered()
{
    if (m_delegate)
        m_delegate->mouseEixtView(false);
}

void FormatLTypeViewController::mouseExited()
{
    if (m_delegate)
        m_delegate->mouseEixtView(true);
}

bool FormatLTypeViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Enter)
            mouseEntered();
        else if (event->type() == QEvent::Leave)
            mouseExited();
    }
    return QObject::eventFilter(watched, event);
}
