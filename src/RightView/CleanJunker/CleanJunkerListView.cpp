#include "RightView/CleanJunker/CleanJunkerListView.h"

#include "Public/CheckBoxImage.h"
#include "Public/Colors.h"
#include "Public/OnlyImageButton.h"
#include "Public/TemplateImage.h"
#include "RightView/CleanJunker/FastTypeViewDelegate.h"
#include "Public/junkView.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace {

// The title's left edge; the detail button follows the title from here.
constexpr int kTitleX = 72;
// The box the title is measured in: as wide as the title label.
constexpr double kTitleMeasureWidth = 391;
constexpr double kTitleMeasureHeight = 19;
constexpr int kIconSide = 48;
constexpr int kCheckBoxSide = 16;
constexpr int kCheckBoxX = CleanJunkerListView::kWidth - 20 - kCheckBoxSide;
// The loading view covers the size text and the check box.
constexpr int kLoadingX = 460;
constexpr int kLoadingImageSide = 24;

// The title face. "Helvetica Light" comes first so a system that has it uses it; elsewhere the
// light face of Helvetica or of DejaVu Sans stands in. The label and the detail button's
// placement both use this font, so the button always sits right after the title as drawn.
QFont titleFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Helvetica Light"), QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    font.setWeight(QFont::Light);
    font.setPixelSize(18);
    return font;
}

QFont plainFont(int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QRect& frame, const QFont& font, const QColor& color,
                  Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

CleanJunkerListView::CleanJunkerListView(QWidget* parent) : QWidget(parent)
{
    resize(kWidth, kHeight);

    m_iconImageView = new QLabel(this);
    m_iconImageView->setGeometry(12, (kHeight - kIconSide) / 2, kIconSide, kIconSide);
    m_iconImageView->setScaledContents(true);

    m_titleLabel = makeLabel(this, QRect(kTitleX, 10, int(kTitleMeasureWidth), 26), titleFont(),
                             getColor(51, 51, 51, 1), Qt::AlignLeft | Qt::AlignVCenter);
    m_subTitleLabel = makeLabel(this, QRect(kTitleX, 40, kLoadingX - kTitleX - 8, 18), plainFont(12),
                                getColor(153, 153, 153, 1), Qt::AlignLeft | Qt::AlignVCenter);
    m_sizeLabel = makeLabel(this, QRect(kLoadingX, (kHeight - 24) / 2, kCheckBoxX - kLoadingX - 16, 24),
                            plainFont(16), getColor(68, 68, 68, 1), Qt::AlignRight | Qt::AlignVCenter);

    // Beside the title, centred on its line; setDetailButtonFrame gives it its images and x.
    m_detailButton = new OnlyImageButton(this);
    m_detailButton->setGeometry(kTitleX, 13, 25, 20);

    m_checkBox = new OnlyImageButton(this);
    m_checkBox->setGeometry(kCheckBoxX, (kHeight - kCheckBoxSide) / 2, kCheckBoxSide, kCheckBoxSide);
    setCheckBoxImage(CheckBoxImage::forState(CheckBoxImage::State::None));
    connect(m_checkBox, &QAbstractButton::clicked, this, &CleanJunkerListView::checkBoxButtonAction);

    m_loadingView = new junkView(this);
    m_loadingView->setGeometry(kLoadingX, 0, kWidth - kLoadingX, kHeight);
    m_loadingImageView = new QLabel(m_loadingView);
    m_loadingImageView->setGeometry((m_loadingView->width() - kLoadingImageSide) / 2,
                                    (kHeight - kLoadingImageSide) / 2, kLoadingImageSide, kLoadingImageSide);
    m_loadingImageView->setScaledContents(true);
    m_loadingImageView->setPixmap(imageNamed(QStringLiteral("loading")));
    m_loadingView->hide();
}

QAbstractButton* CleanJunkerListView::checkBox() const
{
    return m_checkBox;
}

void CleanJunkerListView::setCheckBoxImage(const QString& name)
{
    m_checkBoxImage = name;
    m_checkBox->setImageFromFileNormalName(name, name, name, name);
}

double CleanJunkerListView::detailButtonX(const QString& title)
{
    if (title.isEmpty())
        return kTitleX;
    const QFontMetricsF metrics(titleFont());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, kTitleMeasureWidth, kTitleMeasureHeight),
                                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    return bounds.width() + kTitleX;
}

void CleanJunkerListView::setDetailButtonFrame()
{
    const QString normal = QStringLiteral("btn_detail");
    const QString pressed = QStringLiteral("btn_detail_press");
    m_detailButton->setImageFromFileNormalName(normal, pressed, pressed, normal);
    // Rounded up, so the button never reaches into the title's last letter.
    m_detailButton->move(int(std::ceil(detailButtonX(m_titleLabel->text()))), m_detailButton->y());
    connect(m_detailButton, &QAbstractButton::clicked, this, &CleanJunkerListView::detailButtonAction,
            Qt::UniqueConnection);
}

void CleanJunkerListView::detailButtonAction()
{
    if (m_delegate)
        m_delegate->detailButtonAction(m_tag);
}

void CleanJunkerListView::checkBoxButtonAction()
{
    if (m_delegate)
        m_delegate->checkBoxButtonAction(m_tag);
}
