#include "RightView/QuickLink/HightActionViewController.h"

#include "LeftView/PageIds.h"
#include "Platform/NotificationCenter.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int kIconSize = 40;

} // namespace

HightActionViewController::Services HightActionViewController::Services::from(const AppServices& app)
{
    Services services;
    services.switches = std::make_shared<QuickActionSwitches>(QuickActionSwitches::Services::from(app));
    services.usage = app.usage;
    return services;
}

HightActionViewController::HightActionViewController(const AppServices& app)
    : HightActionViewController(Services::from(app))
{
}

HightActionViewController::HightActionViewController(Services services) : m_services(std::move(services))
{
    m_themeObserver = NotificationCenter::defaultCenter().addObserver(
        NotificationCenter::themeChanged, [this](const QVariant&, const QVariantMap&) { changeDarkModeBut(); });
}

HightActionViewController::~HightActionViewController() { NotificationCenter::defaultCenter().removeObserver(m_themeObserver); }

int HightActionViewController::getViewID() { return PageId::HightAction; }

bool HightActionViewController::isCanClick() { return m_isCanClick; }

bool HightActionViewController::isOn(QuickSwitchId id) const { return row(id).on; }

QString HightActionViewController::buttonImage(QuickSwitchId id) const
{
    return QString::fromLatin1(row(id).on ? kQuickSwitchOnImage : kQuickSwitchOffImage);
}

QString HightActionViewController::iconImage(QuickSwitchId id) const { return row(id).iconName; }

QPushButton* HightActionViewController::button(QuickSwitchId id) const { return row(id).button; }

void HightActionViewController::loadView(QWidget* view)
{
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(60, 60, 60, 60);
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(40);
    int index = 0;
    for (const QuickSwitch& entry : quickSwitches()) {
        Row& r = row(entry.id);
        auto* cell = new QWidget(view);
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        r.icon = new QLabel(cell);
        r.icon->setFixedSize(kIconSize, kIconSize);
        r.button = new QPushButton(QString::fromLatin1(entry.title), cell);
        r.button->setObjectName(QString::fromLatin1(entry.button));
        r.button->setCheckable(true);
        line->addWidget(r.icon);
        line->addWidget(r.button, 1);
        const QuickSwitchId id = entry.id;
        QObject::connect(r.button, &QPushButton::clicked, r.button, [this, id] { pressed(id); });
        grid->addWidget(cell, index / 3, index % 3);
        ++index;
    }
}

void HightActionViewController::viewDidLoad()
{
    m_isCanClick = true;
    for (const QuickSwitch& entry : quickSwitches()) {
        row(entry.id).available = m_services.switches->isAvailable(entry.id);
        show(entry.id, entry.id == QuickSwitchId::SleepPrevention ? m_isNotSeelp : false);
    }
    for (const QuickSwitch& entry : quickSwitches()) {
        if (row(entry.id).available && entry.read != QuickSwitchRead::Nothing && entry.read != QuickSwitchRead::PageFlag)
            readState(entry.id);
        else
            updateEnabled(entry.id);
    }
    applyLightLook();
}

void HightActionViewController::show(QuickSwitchId id, bool on)
{
    const QuickSwitch& entry = quickSwitch(id);
    Row& r = row(id);
    r.on = on;
    if (*entry.iconOn || *entry.iconOff)
        r.iconName = QString::fromLatin1(on ? entry.iconOn : entry.iconOff);
    if (r.button) {
        r.button->setChecked(on);
        r.button->setProperty("image", buttonImage(id));
    }
    if (r.icon) {
        r.icon->setPixmap(r.iconName.isEmpty() ? QPixmap() : imageNamed(r.iconName));
        r.icon->update();
    }
}

void HightActionViewController::updateEnabled(QuickSwitchId id)
{
    Row& r = row(id);
    if (!r.button)
        return;
    bool enabled = r.available && !r.busy;
    if (id == QuickSwitchId::DarkMode)
        enabled = enabled && !m_isAppSet && !m_appearanceWait;
    r.button->setEnabled(enabled);
}

void HightActionViewController::readState(QuickSwitchId id)
{
    row(id).busy = true;
    updateEnabled(id);
    m_life.runInBackground([switches = m_services.switches, id] { return switches->read(id); },
                           [this, id](std::optional<bool> state) {
                               row(id).busy = false;
                               if (state)
                                   show(id, *state);
                               updateEnabled(id);
                           });
}

void HightActionViewController::pressed(QuickSwitchId id)
{
    const QuickSwitch& entry = quickSwitch(id);
    Row& r = row(id);
    if (m_services.usage)
        m_services.usage->logFeatureUse(QString::fromLatin1(entry.usageEvent));
    if (!r.available || r.busy) {
        show(id, r.on);
        return;
    }
    const bool old = id == QuickSwitchId::SleepPrevention ? m_isNotSeelp : r.on;
    if (id == QuickSwitchId::DarkMode) {
        m_isAppSet = true;
        QTimer::singleShot(kOwnDarkModeChangeMs, r.button, m_life.ifAlive([this] {
                               m_isAppSet = false;
                               updateEnabled(QuickSwitchId::DarkMode);
                           }));
        show(id, old); // the button shows the answer of the switch
    } else {
        show(id, entry.read == QuickSwitchRead::Nothing ? false : !old);
    }
    r.busy = true;
    updateEnabled(id);
    m_life.runInBackground([switches = m_services.switches, id, old] { return switches->press(id, old); },
                           [this, id, old](std::optional<bool> state) {
                               const bool now = state.value_or(old);
                               if (id == QuickSwitchId::SleepPrevention)
                                   m_isNotSeelp = now;
                               row(id).busy = false;
                               show(id, quickSwitch(id).read == QuickSwitchRead::Nothing ? false : now);
                               updateEnabled(id);
                           });
}

void HightActionViewController::changeDarkModeBut()
{
    applyLightLook();
    if (m_isAppSet || !isViewLoaded())
        return;
    Row& r = row(QuickSwitchId::DarkMode);
    if (!r.button || !r.available)
        return;
    m_appearanceWait = true;
    updateEnabled(QuickSwitchId::DarkMode);
    QTimer::singleShot(kAppearanceSettleMs, r.button, m_life.ifAlive([this] { chengDarkMode(); }));
}

void HightActionViewController::chengDarkMode()
{
    m_appearanceWait = false;
    readState(QuickSwitchId::DarkMode);
}

void HightActionViewController::applyLightLook()
{
    QWidget* view = isViewLoaded() ? getView() : nullptr;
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
