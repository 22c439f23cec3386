/*
 * Collects the output of a run as rows and shows its progress. Rows arrive through
 * changeShowOutPut(), and the run ends either with setProgressValue() at 101 or more, or with
 * showFailure(). Both endings enable the button, which starts disabled; the owner tells them apart
 * by hasFailed().
 */
#include "RightView/DiskManger/ShowAidViewControllrt.h"

#include "Platform/Log.h"
#include "Public/CProgressView.h"
#include "Public/MovableByBackground.h"
#include "Public/TextImageButton.h"
#include "RightView/DiskManger/Tool/DiskPageModel.h"

#include <QFontMetrics>
#include <QListWidget>

namespace {
// The width at which rows are measured, a little less than the list's 460.
constexpr int kTextWidth = 450;
}

ShowAidViewControllrt::ShowAidViewControllrt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShowAidViewControllrt"));
    setWindowTitle(QStringLiteral("急救"));
    setFixedSize(500, 380);
    MovableByBackground::install(this);
    m_showTableView = new QListWidget(this);
    m_showTableView->setGeometry(20, 20, 460, 260);
    m_showTableView->setWordWrap(true);
    m_progress = new CProgressView(this);
    m_progress->setGeometry(20, 294, 460, 10);
    m_completeBut = new TextImageButton(QRect(380, 326, 100, 32), this);
    m_completeBut->setFace(TextImageButton::Face::Primary);
    m_completeBut->setTextWithName(QStringLiteral("完成"));
    m_completeBut->setButtonEnabled(false);
    connect(m_completeBut, &TextImageButton::clicked, this, [this] { completeButAction(); });
    m_percent = 1.0f; // the bar starts at 1
    m_progress->changeProgressValue(m_percent);
}

void ShowAidViewControllrt::changeShowOutPut(const QString& row)
{
    m_allShowStrArr.append(row);
    auto* item = new QListWidgetItem(row);
    QFont font = m_showTableView->font();
    font.setPointSize(12);
    item->setFont(font);
    // Measured with the font the item gets, in a box so tall that height never limits it, so that
    // a wrapped row is given room for all its lines.
    const QRect measured = QFontMetrics(font).boundingRect(QRect(0, 0, kTextWidth, 1 << 20), Qt::TextWordWrap, row);
    item->setSizeHint(QSize(kTextWidth, int(firstAidRowHeight(measured.height()))));
    m_showTableView->addItem(item);
    m_showTableView->scrollToBottom();
}

void ShowAidViewControllrt::setProgressValue(float value)
{
    // The end signal lies above 100, out of reach of ordinary values: 101 sets the bar to 100 and
    // enables the button, while 100 still goes through firstAidProgress().
    if (value >= 101.0f) {
        m_percent = 100.0f;
        m_completeBut->setButtonEnabled(true);
    } else {
        m_percent = firstAidProgress(int(value));
    }
    m_progress->changeProgressValue(m_percent);
}

void ShowAidViewControllrt::showFailure(const QString& reason)
{
    m_failed = true;
    // An empty reason adds no row, but the run still counts as failed and the button becomes
    // usable.
    if (!reason.isEmpty())
        changeShowOutPut(reason);
    m_completeBut->setButtonEnabled(true);
}

void ShowAidViewControllrt::completeButAction()
{
    // Copied before closing, so the call does not depend on the dialog's member afterwards.
    auto then = closeShowAidWindow;
    closeWindow();
    if (then)
        then();
}

float ShowAidViewControllrt::progress() const { return m_percent; }
// Read from the button itself, so it is also true after a failure.
bool ShowAidViewControllrt::isComplete() const { return m_completeBut->isUsable(); }
