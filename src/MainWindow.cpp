/*
 * Builds a fixed-size window with a content view and floating buttons, then gives it a frameless,
 * rounded look on request. The constructor stacks the buttons over the content; applyLook turns on
 * the translucent attribute, which resizeEvent later reads to decide whether the mask must follow
 * the size. Appearance changes and accepted closes leave the class as signals, so it knows nothing
 * of who listens.
 */
#include "MainWindow.h"

#include "Public/MovableByBackground.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QToolButton>

namespace {

QToolButton* makeTrafficLight(QWidget* parent, const QString& color, const QString& hover, int x, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setGeometry(x, 14, 12, 12);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    // A radius of 6 on a 12 by 12 button makes it a circle.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid rgba(0,0,0,0.12);"
                                         " border-radius: 6px; } QToolButton:hover { background: %2; }")
                              .arg(color, hover));
    return button;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Velmora"));
    // Qt holds back the resize event of a window not yet shown, so resizeEvent does not run before
    // the child pointers below are set.
    setFixedSize(kWidth, kHeight);

    // Created before the buttons, since a later sibling is stacked on top.
    m_contentView = new QWidget(this);
    m_contentView->setGeometry(rect());

    m_closeButton = makeTrafficLight(this, QStringLiteral("#ff5f57"), QStringLiteral("#e0443e"), 14,
                                     QStringLiteral("关闭"));
    m_miniaturizeButton = makeTrafficLight(this, QStringLiteral("#febc2e"), QStringLiteral("#dea123"), 34,
                                           QStringLiteral("最小化"));
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(m_miniaturizeButton, &QToolButton::clicked, this, &QWidget::showMinimized);

    m_menuButton = new QToolButton(this);
    m_menuButton->setGeometry(kWidth - 44, 8, 28, 24);
    m_menuButton->setText(QStringLiteral("☰"));
    m_menuButton->setToolTip(QStringLiteral("菜单"));
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; color: rgb(102,102,102); font-size: 16px; }"
        " QToolButton:hover { color: rgb(38,40,54); } QToolButton::menu-indicator { image: none; }"));
}

void MainWindow::applyLook()
{
    // Changing a window flag hides a visible window, hence the call before the first show.
    setWindowFlag(Qt::FramelessWindowHint, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAutoFillBackground(false);
    MovableByBackground::install(this);
    updateMask();
}

void MainWindow::raiseTitleBarControls()
{
    m_closeButton->raise();
    m_miniaturizeButton->raise();
    m_menuButton->raise();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
    m_menuButton->move(width() - 44, 8);
    // Before applyLook the window stays rectangular.
    if (testAttribute(Qt::WA_TranslucentBackground))
        updateMask();
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange)
        emit appearanceChanged();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The base handler accepts the event; an ignored one would mean the window stays open, so
    // nothing is announced then.
    if (event->isAccepted())
        emit closed();
}

void MainWindow::updateMask()
{
    // The corners are cut out of the window itself, so they stay see-through even where the
    // desktop cannot blend translucent windows.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}
