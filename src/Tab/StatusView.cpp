/*
 * Builds the panel from child widgets at fixed positions and connects each button to an action.
 * The constructor ends by looking for a settings program, starting the repeating sample, reading
 * the volume and starting "IsOpen". Slow work goes to m_life or m_refresh as two functions: the
 * first works on copies of what it needs, the second puts the result into the widgets. The actions
 * reach the system through m_services, testing each function before calling it, and leave closing
 * the panel and changing pages to the delegate. Pop-overs are made anew at each opening and
 * dropped together.
 */
#include "Tab/StatusView.h"

#include "Platform/OutputVolume.h"
#include "Platform/PlatformFolders.h"
#include "Platform/ProcessRunner.h"
#include "Platform/SettingsApplication.h"
#include "Platform/Workspace.h"
#include "Public/AppServices.h"
#include "Public/CommUti.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"
#include "Tab/LightViewController.h"
#include "Tab/Monitor/GetSystemInfo.h"
#include "Tab/Monitor/GqMasterVolume.h"
#include "Tab/SonderViewController.h"
#include "Tab/StatusPopBgView.h"
#include "Tab/StatusViewDelegate.h"
#include "Tab/TabBarWButton.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <cstdlib>

namespace {

// The panel: its start volume across the top; below, on the left, the well the volume and
// brightness sliders rise in from their buttons, and on the right the figures, the shortcuts and
// the two text buttons. The pop-overs take the well's columns only, so they cover nothing else.
constexpr int kWidth = 320;
constexpr int kHeight = 236;
constexpr int kPopOverWidth = 32;
constexpr int kPopOverHeight = 130;
constexpr int kPopOverGap = 4; // between a pop-over's lower edge and the panel's
// With a width of 32 the pop-overs span x 36 to 68 and 73 to 105, inside the well (8 to 112) and
// clear of each other, so both can be open at once.
constexpr int kBrightnessX = 36;
constexpr int kVolumeX = 73;

// The size is in pixels, not points, so that the text keeps to the fixed frames whatever the
// screen's resolution setting. The transparent background lets the section behind show through.
QLabel* label(QWidget* parent, QRect frame, int pixelSize, bool bold = false)
{
    auto* field = new QLabel(parent);
    field->setTextFormat(Qt::PlainText); // names are shown as they are
    field->setGeometry(frame);
    QFont font = field->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    field->setFont(font);
    field->setStyleSheet(QStringLiteral("color: rgb(51, 58, 72); background: transparent;"));
    return field;
}

QPushButton* imageButton(QWidget* parent, QRect frame, const QString& image)
{
    auto* button = new QPushButton(parent);
    button->setGeometry(frame);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(22, 22));
    button->setIcon(QIcon(imageNamed(image)));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

// A pop-over's frame: given from the panel's lower edge upwards.
QRect popOverFrame(int x)
{
    // The top is 236 - 4 - 130 = 102, just below the well's title, which ends at 96; the lower
    // edge is at 232, level with the well's.
    return QRect(x, kHeight - kPopOverGap - kPopOverHeight, kPopOverWidth, kPopOverHeight);
}

// The button a pop-over opens from: where the pop-over's own button (PopBaseView) comes to lie.
QRect popOverButtonFrame(int x)
{
    // 102 + 96 = 198, so the button spans 198 to 230 and lies wholly under the opened pop-over.
    const QRect popOver = popOverFrame(x);
    return QRect(x, popOver.top() + 96, 32, 32);
}

} // namespace

// The functions capture single members of app by value, not app itself, so they do not depend on
// that structure once this returns. A null workspace or usage makes its function do nothing.
StatusView::Services StatusView::Services::from(const AppServices& app, std::shared_ptr<GetSystemInfo> info)
{
    Services services;
    services.info = std::move(info);
    services.output = app.outputVolume;
    services.runTool = [](const QString& program, const QStringList& arguments, int timeoutMs) {
        return runProcess(program, arguments, OutputChannels::Merged, {}, timeoutMs, kToolOutputBytes);
    };
    services.startDetached = [](const QString& program, const QStringList& arguments) {
        return startDetachedProcess(program, arguments);
    };
    services.fileExists = [](const QString& path) { return QFileInfo::exists(path); };
    services.openApplication = [workspace = app.workspace](const QString& path) {
        if (workspace)
            workspace->openUrl(QUrl::fromLocalFile(path));
    };
    services.desktopSettings = [] {
        return SettingsApplication::launchCommand(SettingsApplication::Desktop::fromEnvironment());
    };
    services.sendUsageReport = [usage = app.usage] {
        if (usage)
            usage->sendActionRequest();
    };
    // _Exit ends the process at once: no destructors, no atexit handlers, no flushing of open
    // streams. Whatever must be finished has to be done before this is called.
    services.exitProcess = [](int status) { std::_Exit(status); };
    services.resourcePath = [](const QString& name) { return PlatformFolders::resourcePath(name); };
    services.systemVersion = CommUti::getSystemVersion();
    return services;
}

StatusView::StatusView(Services services, QWidget* parent) : QWidget(parent), m_services(std::move(services))
{
    resize(kWidth, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    // Siblings are stacked in the order they are made, so each section comes before the labels and
    // buttons that lie on it; made later, it would cover them.
    auto* top = new StatusPopBgView(this, StatusPopBgView::Shape::Section);
    top->setGeometry(8, 8, 304, 56);
    m_SystemNameLabel = label(this, QRect(18, 14, 240, 20), 14, true);
    m_tempVLabel = label(this, QRect(18, 36, 240, 18), 12);
    m_openMainButton = imageButton(this, QRect(266, 18, 36, 36), QStringLiteral("ic_open_main"));
    // This replaces the style sheet set by imageButton whole, which is why the border has to be
    // switched off again.
    m_openMainButton->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 6px; color: white;"
                                                   " background: rgb(53, 198, 47); }"));

    // The well: its title above where the pop-overs reach, their buttons at its foot.
    auto* well = new StatusPopBgView(this, StatusPopBgView::Shape::Section);
    well->setGeometry(8, 72, 104, kHeight - kPopOverGap - 72);
    m_wellLabel = label(this, QRect(16, 78, 88, 18), 12);
    m_wellLabel->setAlignment(Qt::AlignCenter);
    m_wellLabel->setText(QStringLiteral("亮度与音量"));
    m_lightBut = imageButton(this, popOverButtonFrame(kBrightnessX), QStringLiteral("ic_brightness"));
    m_sonderBut = imageButton(this, popOverButtonFrame(kVolumeX), QStringLiteral("ic_volume"));

    m_CPUVLabel = label(this, QRect(128, 78, 184, 20), 13);
    m_memoryVLabel = label(this, QRect(128, 100, 184, 20), 13);
    // The charge and the state share one row: 128 + 42 = 170, where the state's label begins.
    m_batteryBLabel = label(this, QRect(128, 122, 42, 20), 13);
    m_batttyVLabel = label(this, QRect(170, 122, 142, 20), 13);

    m_settingBut = imageButton(this, QRect(128, 150, 32, 32), QStringLiteral("ic_setting"));
    m_freeUpBut = imageButton(this, QRect(168, 150, 32, 32), QStringLiteral("ic_app"));
    m_optimizeBut = imageButton(this, QRect(208, 150, 32, 32), QStringLiteral("ic_junk"));

    auto* bottom = new StatusPopBgView(this, StatusPopBgView::Shape::Section);
    bottom->setGeometry(120, 190, 192, kHeight - kPopOverGap - 190);
    m_qiutBut = new TabBarWButton(this);
    m_qiutBut->setGeometry(126, 196, 76, 30);
    m_openMainBut = new TabBarWButton(this);
    m_openMainBut->setGeometry(208, 196, 98, 30);

    connect(m_openMainButton, &QPushButton::clicked, this, &StatusView::openMainWindowAction);
    connect(m_openMainBut, &QAbstractButton::clicked, this, &StatusView::openMainWindowAction);
    connect(m_qiutBut, &QAbstractButton::clicked, this, &StatusView::closePop);
    connect(m_settingBut, &QPushButton::clicked, this, &StatusView::openSetButtonAction);
    connect(m_freeUpBut, &QPushButton::clicked, this, &StatusView::senderfreeUpButtonAction);
    connect(m_optimizeBut, &QPushButton::clicked, this, &StatusView::optimizeButtonAction);
    connect(m_sonderBut, &QPushButton::clicked, this, &StatusView::sonderButtonAction);
    connect(m_lightBut, &QPushButton::clicked, this, &StatusView::lightButtonAction);

    // Comes last, because it uses the buttons made above and its refresh and volume reading write
    // into the labels and the icon.
    awakeFromNib();
}

StatusView::~StatusView() = default;

void StatusView::awakeFromNib()
{
    if (m_services.systemVersion >= 1300)
        m_settingBut->setToolTip(QStringLiteral("系统设置"));
    findSettings();
    // A TabBarWButton ignores presses while this flag is false, so it is set explicitly for both.
    // Their geometry is already set at this point, as setTextWithName needs it to place the text.
    m_qiutBut->setButtonEnabled(true);
    m_qiutBut->setTextWithName(QStringLiteral("退出"));
    m_openMainBut->setButtonEnabled(true);
    m_openMainBut->setTextWithName(QStringLiteral("打开Velmora"));
    GoTimer(); // its first refresh runs now
    setNormalValue();
    addHightActionViewC();
}

void StatusView::setSystemName(const QString& name) { m_SystemNameLabel->setText(name); }

void StatusView::setSystemFreeSize(const QString& freeSize)
{
    m_tempVLabel->setText(QStringLiteral("可用：%1").arg(freeSize));
}

// Calling it again while the refresh runs changes nothing, and without an info object there is no
// refresh at all. Both functions hold their own shared pointer, so the object stays alive for a
// sample still under way.
void StatusView::GoTimer()
{
    if (m_refresh.isRunning() || !m_services.info)
        return;
    m_refresh.start(
        m_services.refreshMs, [info = m_services.info] { return info->sample(); },
        [this, info = m_services.info](const GetSystemInfo::Sample& sample) {
            // The order makes the load lag: battery values are stored before the texts are
            // written, the load after. At 2000 ms, the load sampled by the first refresh appears
            // with the second, about 2 s later. Until then the load texts show what info already
            // held, if anything.
            info->takeBatteryAndTemperature(sample);
            showFigures();
            info->takeLoad(sample);
        });
}

void StatusView::EndTimer() { m_refresh.stop(); }

// Needs a non-null info; GoTimer, whose refresh calls it, checks that before starting.
void StatusView::showFigures()
{
    const GetSystemInfo& info = *m_services.info;
    if (info.cpuB())
        m_CPUVLabel->setText(QStringLiteral("负载: %1").arg(*info.cpuB()));
    if (info.memoryB())
        m_memoryVLabel->setText(QStringLiteral("压力: %1").arg(*info.memoryB()));
    if (info.batteryB())
        m_batteryBLabel->setText(*info.batteryB() + QLatin1Char('%'));
    if (info.batteryT())
        m_batttyVLabel->setText(*info.batteryT());
}

// The refresh is not stopped here, unlike in closeWin: closing the panel is part of the delegate's
// showMainWindow.
void StatusView::openMainWindowAction()
{
    if (m_delegate)
        m_delegate->showMainWindow();
}

// The report goes first, since the exit function normally does not return.
void StatusView::closePop()
{
    if (m_services.sendUsageReport)
        m_services.sendUsageReport();
    if (m_services.exitProcess)
        m_services.exitProcess(1);
}

// The order of the paths decides: the first that exists wins, so if only the third is there the
// first two are tested and the third is returned. It is static and gets its test as an argument,
// so it can run off the main thread without touching the view.
QString StatusView::settingsApplication(const std::function<bool(const QString&)>& fileExists)
{
    for (const char* path : {"/Applications/System Preferences.app", "/System/Applications/System Preferences.app",
                             "/System/Applications/System Settings.app"}) {
        if (fileExists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}

void StatusView::findSettings()
{
    m_settingBut->setEnabled(false);
    struct Found {
        QString application;
        QStringList command;
    };
    // The background part copies the two functions instead of capturing this; only the second part
    // uses the view's members and the button.
    m_life.runInBackground(
        [fileExists = m_services.fileExists, desktopSettings = m_services.desktopSettings] {
            Found found;
            if (fileExists)
                found.application = settingsApplication(fileExists);
            // The desktop's command is asked for only when no application was found, so at most
            // one of the two results is filled.
            if (found.application.isEmpty() && desktopSettings)
                found.command = desktopSettings();
            return found;
        },
        [this](const Found& found) {
            m_settingsApplication = found.application;
            m_settingsCommand = found.command;
            m_settingBut->setEnabled(!m_settingsApplication.isEmpty() || !m_settingsCommand.isEmpty());
        });
}

void StatusView::openSetButtonAction()
{
    if (!m_settingsApplication.isEmpty()) {
        if (m_services.openApplication)
            m_services.openApplication(m_settingsApplication);
    } else if (!m_settingsCommand.isEmpty()) {
        // The first entry is the program and the rest are its arguments: a list of three entries
        // gives one program and two arguments.
        if (m_services.startDetached)
            m_services.startDetached(m_settingsCommand.first(), m_settingsCommand.mid(1));
    } else {
        return; // nothing to open: the button is disabled
    }
    if (m_delegate)
        m_delegate->cleanWindow();
}

void StatusView::senderfreeUpButtonAction()
{
    closeWin();
    if (m_delegate)
        m_delegate->freeUpButtonAction();
}

void StatusView::optimizeButtonAction()
{
    closeWin();
    if (m_delegate)
        m_delegate->optimizeButtonAction();
}

// Stops the refresh before the panel is closed. The two page actions call this first, so the panel
// is dismissed before the delegate shows the page.
void StatusView::closeWin()
{
    EndTimer();
    if (m_delegate)
        m_delegate->cleanWindow();
}

void StatusView::sonderButtonAction()
{
    if (!m_services.output)
        return;
    // A second opening replaces the first pop-over whole, its view included.
    delete m_volumBgView;
    m_volumBgView = new StatusPopBgView(this);
    m_volumBgView->setGeometry(popOverFrame(kVolumeX));
    m_sonderVC = new SonderViewController(*m_services.output, m_volumBgView);
    connect(m_sonderVC, &SonderViewController::mouseExitForPopVC, this, &StatusView::mouseExitForPopVC);
    // A child added to a parent that is already visible stays hidden until show() is called;
    // raise() keeps it above the button it opens from.
    m_volumBgView->show();
    m_volumBgView->raise();
    m_sonderVC->changeSondValue();
}

void StatusView::lightButtonAction()
{
    delete m_lightBgView;
    m_lightBgView = new StatusPopBgView(this);
    m_lightBgView->setGeometry(popOverFrame(kBrightnessX));
    // Without a resource lookup the controller gets an empty path.
    const QString tool = m_services.resourcePath ? m_services.resourcePath(QStringLiteral("brightness")) : QString();
    m_lightVC = new LightViewController(tool, m_services.runTool, m_lightBgView);
    connect(m_lightVC, &LightViewController::mouseExitForPopVC, this, &StatusView::mouseExitForPopVC);
    m_lightBgView->show();
    m_lightBgView->raise();
    m_lightVC->changeLightValue();
}

// Either pop-over's signal ends both, whichever of them is open.
void StatusView::mouseExitForPopVC()
{
    // Called by a pop-over that is going: let it return first.
    if (m_lightBgView)
        m_lightBgView->deleteLater();
    if (m_volumBgView)
        m_volumBgView->deleteLater();
    // The deletion waits for the event loop, and a QPointer clears itself only then. Clearing them
    // now makes the next opening start afresh instead of deleting a pop-over already on its way
    // out.
    m_lightBgView = nullptr;
    m_volumBgView = nullptr;
    m_lightVC = nullptr;
    m_sonderVC = nullptr;
    // The volume may have been changed in the pop-over, so the button's icon is chosen again.
    setNormalValue();
}

// Reads the volume in the background and picks the button's icon from it. Without an output the
// icon from the constructor stays. The output is captured as a plain pointer, so it must outlive
// the reading.
void StatusView::setNormalValue()
{
    if (!m_services.output)
        return;
    m_life.runInBackground([output = m_services.output] { return GqMasterVolume::getMasterVolume(*output); },
                           [this](double volume) {
                               // Goes by the percentage shown, not the raw volume, so the muted
                               // icon appears exactly when that percentage is 0.
                               m_sonderButImage = GqMasterVolume::percentShown(volume) == 0 ? QStringLiteral("ic_volume_disable")
                                                                                          : QStringLiteral("ic_volume");
                               m_sonderBut->setIcon(QIcon(imageNamed(m_sonderButImage)));
                           });
}

// Runs once for each panel made, with no arguments, and ignores whether the program could be
// started.
void StatusView::addHightActionViewC()
{
    if (m_services.startDetached && m_services.resourcePath)
        m_services.startDetached(m_services.resourcePath(QStringLiteral("IsOpen")), {});
}
