/*
 * Builds one cell's widgets on first use and redraws them from the item's selected flag. The view
 * calls mouseDown with its item; a click that passes the page registry goes on to the delegate.
 * Nothing is redrawn by the click itself: the new look appears when the flag has been rewritten
 * and refreshCellView is called. The item pointer is borrowed, while the item owns this
 * controller, so the pointer must not outlive the item.
 */
#include "LeftView/LeftCellViewCtr.h"

#include "LeftView/LeftCellItem.h"
#include "LeftView/LeftCellView.h"
#include "LeftView/LeftCellViewDelegate.h"
#include "LeftView/ViewMan.h"
#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Public/TemplateImage.h"

#include <QLabel>

namespace {
constexpr int kTitleSize = 16;
constexpr int kIconSize = 20;
// From this system version on, navigation icons are template images tinted in code; before it a
// selected cell shows a second image, "<icon>_click".
constexpr int kTemplateIconsSince = 1014;
} // namespace

LeftCellItem::LeftCellItem() = default;
LeftCellItem::~LeftCellItem() = default;

LeftCellViewCtr::LeftCellViewCtr() = default;

LeftCellViewCtr::~LeftCellViewCtr()
{
    // The view belongs to the pane once it is placed there; a view never placed is ours to free.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

LeftCellView* LeftCellViewCtr::view()
{
    // The order matters: awakeFromNib reads the labels that loadView creates.
    if (!m_view) {
        loadView();
        awakeFromNib();
    }
    return m_view;
}

void LeftCellViewCtr::loadView()
{
    m_view = new LeftCellView;
    m_view->resize(kCellWidth, kCellHeight);

    m_selectBgImageView = new QLabel(m_view);
    m_selectBgImageView->setGeometry(0, 0, kCellWidth, kCellHeight);
    m_selectBgImageView->hide();

    m_iconImageView = new QLabel(m_view);
    // (36 - 20) / 2 = 8, which centres the icon vertically in the cell.
    m_iconImageView->setGeometry(14, (kCellHeight - kIconSize) / 2, kIconSize, kIconSize);
    m_iconImageView->setScaledContents(true);

    QFont normal = m_view->font();
    normal.setWeight(QFont::Normal);
    QFont selected = normal;
    selected.setWeight(QFont::DemiBold);

    m_nameLabel = new QLabel(m_view);
    m_nameLabel->setGeometry(44, 0, 120, kCellHeight);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_nameLabel->setFont(normal);

    // Carries the selected title's face only; it is never shown.
    m_selLabel = new QLabel(m_view);
    m_selLabel->setGeometry(44, 0, 120, kCellHeight);
    m_selLabel->setFont(selected);
    m_selLabel->hide();
}

void LeftCellViewCtr::awakeFromNib()
{
    m_normalFont = m_nameLabel->font();
    m_selectFont = m_selLabel->font();
    m_view->setCornerRadius(8);
    QRect nameFrame = m_nameLabel->geometry();
    // Widens the title from 120 to 180 - 44 - 12 = 124, so it ends 12 short of the cell's right
    // edge.
    nameFrame.setWidth(m_view->width() - nameFrame.x() - 12);
    m_nameLabel->setGeometry(nameFrame);
}

void LeftCellViewCtr::setItem(LeftCellItem* item)
{
    m_dictItem = item;
    LeftCellView* cellView = view();
    cellView->setItem(item);
    cellView->setDelegate(this);
    // A null item gives an empty title; colours, face and icon wait for refreshCellView.
    m_nameLabel->setText(item ? item->cellName : QString());
}

void LeftCellViewCtr::refreshCellView()
{
    LeftCellView* cellView = view();
    const bool selected = m_dictItem && m_dictItem->cellSelected;
    const QString icon = m_dictItem ? m_dictItem->cellIcon : QString();

    cellView->setBackgroundColor(selected ? getColor(74, 72, 245, 0.94) : QColor(Qt::transparent));

    QPalette palette = m_nameLabel->palette();
    palette.setColor(QPalette::WindowText, selected ? QColor(Qt::white) : getColor(39, 41, 56, 0.88));
    m_nameLabel->setPalette(palette);

    // Works on a copy, so the pixel size does not reach the stored faces.
    QFont font = selected ? m_selectFont : m_normalFont;
    font.setPixelSize(kTitleSize);
    m_nameLabel->setFont(font);

    if (CommUti::getSystemVersion() >= kTemplateIconsSince) {
        const QColor tint = selected ? QColor(Qt::white) : getColor(25, 91, 224, 1);
        m_iconImageView->setPixmap(tintedTemplateImage(imageNamed(icon), tint));
    } else {
        m_iconImageView->setPixmap(imageNamed(selected ? icon + QStringLiteral("_click") : icon));
    }

    m_selectBgImageView->hide();
    cellView->update();
}

void LeftCellViewCtr::mouseDown(LeftCellItem* item)
{
    if (!item)
        return;
    // Asked before the delegate, because the pane's selectCellView changes the selection and the
    // page without asking again.
    if (!ViewMan::returnViewMan()->checkCanClick(item->cellId))
        return;
    if (m_delegate)
        m_delegate->selectCellView(item);
}
