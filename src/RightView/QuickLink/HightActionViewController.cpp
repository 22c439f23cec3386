/*
 * Shows a grid of switches and keeps each button in step with the setting behind it. States are
 * read and presses run in background work; a row's busy flag lets one job at a time through per
 * switch, and a read asked for meanwhile is remembered and made once that job settles. Results
 * come back to the page, which redraws the row, reports a failed press and enables the button
 * again. Dark mode adds two flags, one for the page's own press and one for an outside change
 * still settling, since both arrive as the same notification.
 */
#include "RightView/QuickLink/HightActionViewController.h"

#include "LeftView/PageIds.h"
#include "Platform/Bus/BluetoothPowerWatch.h"
#include "Platform/NotificationCenter.h"
#include "Public/OnlyImageButton.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"
#include "Public/UninstallView.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <utility>

namespace {

constexpr int kTileWidth = 224;
constexpr int kTileHeight = 148;
constexpr int kTilePadding = 22;
constexpr int kIconSize = 48;
constexpr int kNoticeHeight = 24;

// What a press answers: the switch's state now, or nothing and why not.
struct PressOutcome {
    std::optional<bool> state;
    QString whyNot;
};

QPixmap iconPixmap(const QString& name)
{
    // A null pixmap is handed back as it is, because Qt warns when asked to scale one.
    const QPixmap image = imageNamed(name);
    return image.isNull() ? image : image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// One switch's tile: the icon at the top left with the title under it, the switch at the right of
// the icon.
QFrame* makeTile(QWidget* parent, const QuickSwitch& entry, QLabel*& icon, QLabel*& title, OnlyImageButton*& button)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("tile"));
    tile->setFixedSize(kTileWidth, kTileHeight);
    tile->setStyleSheet(QStringLiteral("#tile { background: rgb(247, 247, 250); border: 1px solid rgb(234, 234, 240);"
                                       " border-radius: 12px; }"));

    icon = new QLabel(tile);
    icon->setGeometry(kTilePadding, kTilePadding, kIconSize, kIconSize);

    title = new QLabel(tile);
    title->setTextFormat(Qt::PlainText);
    title->setText(QString::fromUtf8(entry.title));
    QFont font = title->font();
    font.setPointSize(14);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    // The title starts 18 below the icon, at 22 + 48 + 18 = 88, and is 224 - 44 = 180 wide.
    title->setGeometry(kTilePadding, kTilePadding + kIconSize + 18, kTileWidth - 2 * kTilePadding, 24);

    button = new OnlyImageButton(tile);
    button->setObjectName(QString::fromLatin1(entry.button));
    button->setCheckable(true);
    button->setAccessibleName(title->text());
    button->setImageFromFileNormalName(QString::fromLatin1(kQuickSwitchOffImage), QString(), QString(), QString());
    // Right-aligned within the padding and centred on the icon's height: a button 28 high would
    // sit at 22 + (48 - 28) / 2 = 32.
    button->move(kTileWidth - kTilePadding - button->width(), kTilePadding + (kIconSize - button->height()) / 2);
    return tile;
}

} // namespace

HightActionViewController::Services HightActionViewController::Services::from(const AppServices& app)
{
    Services services;
    services.switches = std::make_shared<QuickActionSwitches>(QuickActionSwitches::Services::from(app));
    services.usage = app.usage;
    services.bluetoothWatch = std::make_shared<BluetoothPowerWatch>();
    services.notifications = app.notifications;
    return services;
}

HightActionViewController::HightActionViewController(const AppServices& app)
    : HightActionViewController(Services::from(app))
{
}

HightActionViewController::HightActionViewController(Services services) : m_services(std::move(services))
{
    if (m_services.notifications)
        m_themeObserver = m_services.notifications->addObserver(
            NotificationCenter::themeChanged, [this](const QVariant&, const QVariantMap&) { changeDarkModeBut(); });
    if (m_services.bluetoothWatch)
        QObject::connect(m_services.bluetoothWatch.get(), &BluetoothPowerWatch::powerChanged, m_services.bluetoothWatch.get(),
                         m_life.ifAlive([this] {
                             // A power change told before the view exists can be dropped, as
                             // viewDidLoad reads the state anyway.
                             if (isViewLoaded())
                                 readState(QuickSwitchId::Bluetooth);
                         }));
}

HightActionViewController::~HightActionViewController()
{
    // The handler captures the page itself, so it has to be taken out before the page is gone.
    if (m_services.notifications)
        m_services.notifications->removeObserver(m_themeObserver);
}

int HightActionViewController::getViewID() { return PageId::HightAction; }

bool HightActionViewController::isCanClick() { return m_isCanClick; }

bool HightActionViewController::isOn(QuickSwitchId id) const { return row(id).on; }

QString HightActionViewController::buttonImage(QuickSwitchId id) const
{
    return QString::fromLatin1(row(id).on ? kQuickSwitchOnImage : kQuickSwitchOffImage);
}

QString HightActionViewController::iconImage(QuickSwitchId id) const { return row(id).iconName; }

QAbstractButton* HightActionViewController::button(QuickSwitchId id) const { return row(id).button; }

QLabel* HightActionViewController::icon(QuickSwitchId id) const { return row(id).icon; }

QLabel* HightActionViewController::title(QuickSwitchId id) const { return row(id).title; }

QString HightActionViewController::notice() const { return m_notice ? m_notice->text() : QString(); }

void HightActionViewController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);
    // Created before the tiles, so it lies beneath them.
    auto* background = new UninstallView(view);
    background->setGeometry(0, 0, kPageWidth, kPageHeight);

    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, kTopBarHeight, 0, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(24);
    grid->setAlignment(Qt::AlignCenter);
    int index = 0;
    for (const QuickSwitch& entry : quickSwitches()) {
        Row& r = row(entry.id);
        QFrame* tile = makeTile(view, entry, r.icon, r.title, r.button);
        const QuickSwitchId id = entry.id;
        QObject::connect(r.button, &QAbstractButton::clicked, r.button, [this, id] { pressed(id); });
        grid->addWidget(tile, index / 3, index % 3);
        ++index;
    }
    // Under the tiles, empty until a press fails.
    m_notice = new QLabel(view);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setGeometry(kTilePadding, kPageHeight - kTilePadding - kNoticeHeight, kPageWidth - 2 * kTilePadding,
                          kNoticeHeight);
}

void HightActionViewController::tell(const QString& message)
{
    if (!m_notice)
        return;
    m_notice->setText(message);
    // Counted for an empty message too, so a timer already running finds a newer number and leaves
    // the label alone. With messages at 0 s and 4 s, the first timer fires at 6 s, sees 2 instead
    // of 1, and the second message stays until 10 s.
    const int told = ++m_noticeCount;
    if (message.isEmpty())
        return;
    QTimer::singleShot(kNoticeMs, m_notice, [this, told] {
        if (told == m_noticeCount)
            m_notice->clear();
    });
}

void HightActionViewController::viewDidLoad()
{
    m_isCanClick = true;
    // Gives each row a look before its answer arrives. Sleep prevention takes the page's own flag,
    // because reading it brings back no state.
    for (const QuickSwitch& entry : quickSwitches())
        show(entry.id, entry.id == QuickSwitchId::SleepPrevention ? m_isNotSeelp : false);
    for (const QuickSwitch& entry : quickSwitches())
        readState(entry.id);
    applyLightLook();
}

void HightActionViewController::show(QuickSwitchId id, bool on)
{
    const QuickSwitch& entry = quickSwitch(id);
    Row& r = row(id);
    r.on = on;
    // A switch with neither name keeps iconName empty, and its fixed icon is used further down.
    if (*entry.iconOn || *entry.iconOff)
        r.iconName = QString::fromLatin1(on ? entry.iconOn : entry.iconOff);
    if (r.button) {
        const QString image = buttonImage(id);
        // A checkable button flips itself when clicked, so the checked state is set here again
        // from the row. setChecked does not emit clicked, so this cannot start another press.
        r.button->setChecked(on);
        r.button->setProperty("image", image);
        r.button->setImageFromFileNormalName(image, image, image, image + QStringLiteral("_disable"));
    }
    if (r.icon) {
        const QString iconName = r.iconName.isEmpty() ? QString::fromLatin1(entry.icon) : r.iconName;
        r.icon->setProperty("imageName", iconName);
        r.icon->setPixmap(iconPixmap(iconName));
        r.icon->update();
    }
}

void HightActionViewController::updateEnabled(QuickSwitchId id)
{
    Row& r = row(id);
    if (!r.button)
        return;
    // Busy covers a running job. Dark mode also waits for its two timed flags, so after a quick
    // answer its button stays disabled until the 2000 ms from the press are over.
    bool enabled = r.available && !r.busy;
    if (id == QuickSwitchId::DarkMode)
        enabled = enabled && !m_isAppSet && !m_appearanceWait;
    r.button->setEnabled(enabled);
}

void HightActionViewController::readState(QuickSwitchId id)
{
    Row& r = row(id);
    // However many changes are told during a job, they fold into one further read, which sees the
    // latest state.
    if (r.busy) {
        r.readAgain = true;
        return;
    }
    r.busy = true;
    updateEnabled(id);
    // The background part holds the switches by shared pointer and does not touch the page; rows
    // are changed in the second callback.
    m_life.runInBackground([switches = m_services.switches, id] { return switches->read(id); },
                           [this, id](const QuickSwitchState& state) {
                               showState(id, state);
                               settled(id);
                           });
}

void HightActionViewController::showState(QuickSwitchId id, const QuickSwitchState& state)
{
    Row& r = row(id);
    r.available = state.available;
    // Without a state, as for sleep prevention and the screen saver, the answer decides
    // availability and the look stays as it was.
    if (state.on)
        show(id, *state.on);
}

void HightActionViewController::settled(QuickSwitchId id)
{
    Row& r = row(id);
    // Busy has to be cleared first, or the repeated read would merely set readAgain once more. The
    // exchange clears that flag before the new read starts, so a change told during it is noted
    // afresh.
    r.busy = false;
    updateEnabled(id);
    if (std::exchange(r.readAgain, false))
        readState(id);
}

void HightActionViewController::pressed(QuickSwitchId id)
{
    const QuickSwitch& entry = quickSwitch(id);
    Row& r = row(id);
    if (m_services.usage)
        m_services.usage->logFeatureUse(QString::fromLatin1(entry.usageEvent));
    if (!r.available || r.busy) {
        // Nothing is run, but the click has already flipped the button, so the row's state is
        // drawn over it.
        show(id, r.on);
        return;
    }
    // The state to go back to if the press does not take. It also goes to the switch as the shown
    // state, from which some switches work out the new one.
    const bool old = id == QuickSwitchId::SleepPrevention ? m_isNotSeelp : r.on;
    if (id == QuickSwitchId::DarkMode) {
        // Set before the job starts, so the appearance change it causes finds the flag up and
        // changeDarkModeBut skips its delayed read.
        m_isAppSet = true;
        QTimer::singleShot(kOwnDarkModeChangeMs, r.button, m_life.ifAlive([this] {
                               m_isAppSet = false;
                               updateEnabled(QuickSwitchId::DarkMode);
                           }));
        show(id, old); // the button shows the answer of the switch
    } else {
        // The expected state is shown ahead of the answer; a switch that has no state to read
        // stays off throughout.
        show(id, entry.read == QuickSwitchRead::Nothing ? false : !old);
    }
    r.busy = true;
    updateEnabled(id);
    m_life.runInBackground(
        [switches = m_services.switches, id, old] {
            PressOutcome outcome;
            outcome.state = switches->press(id, old, &outcome.whyNot);
            return outcome;
        },
        [this, id, old](const PressOutcome& outcome) {
            // No state means the change did not take. A button that was off and was drawn on at
            // the press then falls back to off.
            const bool now = outcome.state.value_or(old);
            if (id == QuickSwitchId::SleepPrevention)
                m_isNotSeelp = now;
            show(id, quickSwitch(id).read == QuickSwitchRead::Nothing ? false : now);
            // A press that took leaves no word of an earlier one that did not.
            tell(outcome.state ? QString()
                               : QStringLiteral("“%1”没有生效：%2").arg(QString::fromUtf8(quickSwitch(id).title), outcome.whyNot));
            // Comes last, so a read that was waiting starts after the press's result is shown and
            // can correct it.
            settled(id);
        });
}

void HightActionViewController::changeDarkModeBut()
{
    // Runs ahead of the early return, because a change made by the page's own press disturbs the
    // look as well.
    applyLightLook();
    if (m_isAppSet || !isViewLoaded())
        return;
    Row& r = row(QuickSwitchId::DarkMode);
    if (!r.button || !r.available)
        return;
    // Keeps the button disabled while the desktop settles, so a press cannot start from a state
    // about to be replaced.
    m_appearanceWait = true;
    updateEnabled(QuickSwitchId::DarkMode);
    QTimer::singleShot(kAppearanceSettleMs, r.button, m_life.ifAlive([this] { chengDarkMode(); }));
}

void HightActionViewController::chengDarkMode()
{
    // Cleared before the read, whose busy flag then takes over holding the button disabled.
    m_appearanceWait = false;
    readState(QuickSwitchId::DarkMode);
}

void HightActionViewController::applyLightLook()
{
    // getView would build the page if it were not there yet, hence the question first.
    QWidget* view = isViewLoaded() ? getView() : nullptr;
    if (!view)
        return;
    // The style's standard palette replaces whatever the view took from the desktop. The labels
    // follow one by one, each keeping the rest of its palette and getting black text.
    view->setPalette(view->style()->standardPalette());
    const QList<QLabel*> labels = view->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
}
