#pragma once

#include "Platform/BackgroundWork.h"
#include "Tab/LightViewController.h"
#include "Tab/SonderViewController.h"
#include "Tab/StatusPopBgView.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class GetSystemInfo;
class OutputVolume;
class QLabel;
class QPushButton;
class StatusViewDelegate;
class TabBarWButton;
struct AppServices;
struct ProcessResult;

// The status panel: the start volume's name and free space, the CPU load, the memory in use, the
// battery's charge and state, buttons for the volume and brightness pop-overs, the system
// settings, the main window, the process manager and the junk cleaner, and a quit button.
//
// The settings button opens the Mac's settings application where it is there, else the desktop's
// own (found off the main thread while the button waits disabled); where neither is, it stays
// disabled. The pop-overs rise from their buttons, 4 points above the panel's lower edge, in a
// well that holds nothing else, so they cover none of the panel's texts and buttons.
//
// While it is open its figures are refreshed every 2 s: the sample is taken off the main thread
// (RepeatingWork) and shown when it arrives. The CPU and memory texts shown are those of the
// refresh before; the battery's are current. A figure not known yet leaves its text as it is.
class StatusView : public QWidget
{
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<GetSystemInfo> info; // kept by the status item for the whole run
        OutputVolume* output = nullptr;
        // Runs a program and waits at most the time-out (ms): the "brightness" program (from: one
        // that writes more than kToolOutputBytes is stopped).
        std::function<ProcessResult(const QString&, const QStringList&, int)> runTool;
        // Starts a program and does not wait: "IsOpen".
        std::function<bool(const QString&, const QStringList&)> startDetached;
        std::function<bool(const QString&)> fileExists;
        std::function<void(const QString&)> openApplication;
        // The command that starts the desktop's own settings application (SettingsApplication);
        // empty where there is none. Asked off the main thread.
        std::function<QStringList()> desktopSettings;
        // The quit button: the usage report (waits at most 2 s), then the end of the process.
        std::function<void()> sendUsageReport;
        std::function<void(int)> exitProcess;
        std::function<QString(const QString&)> resourcePath;
        int systemVersion = 1013;
        int refreshMs = 2000;

        static Services from(const AppServices& app, std::shared_ptr<GetSystemInfo> info);
    };

    // The "brightness" program lists a line per display.
    static constexpr qint64 kToolOutputBytes = 4096;

    explicit StatusView(Services services, QWidget* parent = nullptr);
    ~StatusView() override;

    void setDelegate(StatusViewDelegate* delegate) { m_delegate = delegate; }

    // The start volume's name and its free-space text ("可用：…").
    void setSystemName(const QString& name);
    void setSystemFreeSize(const QString& freeSize);

    void GoTimer();
    void EndTimer();
    bool timerRunning() const { return m_refresh.isRunning(); }

    // Actions.
    void openMainWindowAction();
    void closePop();
    void openSetButtonAction();
    void senderfreeUpButtonAction();
    void optimizeButtonAction();
    void sonderButtonAction();
    void lightButtonAction();
    void closeWin();
    void mouseExitForPopVC();
    void setNormalValue();

    // The Mac's settings application to open: the first of the three that exists; "" when none does.
    static QString settingsApplication(const std::function<bool(const QString&)>& fileExists);

    // Controls, for the status item and for tests.
    QLabel* CPUVLabel() const { return m_CPUVLabel; }
    QLabel* memoryVLabel() const { return m_memoryVLabel; }
    QLabel* batteryBLabel() const { return m_batteryBLabel; }
    QLabel* batttyVLabel() const { return m_batttyVLabel; }
    QLabel* SystemNameLabel() const { return m_SystemNameLabel; }
    QLabel* tempVLabel() const { return m_tempVLabel; }
    QPushButton* sonderBut() const { return m_sonderBut; }
    QPushButton* lightBut() const { return m_lightBut; }
    QPushButton* settingBut() const { return m_settingBut; }
    QPushButton* openMainButton() const { return m_openMainButton; }
    QPushButton* freeUpBut() const { return m_freeUpBut; }
    QPushButton* optimizeBut() const { return m_optimizeBut; }
    TabBarWButton* qiutBut() const { return m_qiutBut; }
    TabBarWButton* openMainBut() const { return m_openMainBut; }
    QString sonderButImage() const { return m_sonderButImage; }
    StatusPopBgView* volumBgView() const { return m_volumBgView; }
    StatusPopBgView* lightBgView() const { return m_lightBgView; }
    SonderViewController* sonderVC() const { return m_sonderVC; }
    LightViewController* lightVC() const { return m_lightVC; }

private:
    void awakeFromNib();
    void findSettings();
    void showFigures();
    void addHightActionViewC();

    Services m_services;
    StatusViewDelegate* m_delegate = nullptr;
    QLabel* m_CPUVLabel;
    QLabel* m_memoryVLabel;
    QLabel* m_batteryBLabel;
    QLabel* m_batttyVLabel;
    QLabel* m_SystemNameLabel;
    QLabel* m_tempVLabel;
    QLabel* m_wellLabel;
    QPushButton* m_sonderBut;
    QPushButton* m_lightBut;
    QPushButton* m_settingBut;
    QPushButton* m_openMainButton;
    QPushButton* m_freeUpBut;
    QPushButton* m_optimizeBut;
    TabBarWButton* m_qiutBut;
    TabBarWButton* m_openMainBut;
    QString m_sonderButImage;
    // What the settings button opens: the Mac's application, else the desktop's by its command.
    QString m_settingsApplication;
    QStringList m_settingsCommand;
    QPointer<StatusPopBgView> m_volumBgView;
    QPointer<StatusPopBgView> m_lightBgView;
    QPointer<SonderViewController> m_sonderVC;
    QPointer<LightViewController> m_lightVC;
    RepeatingWork m_refresh;
    LifeToken m_life;
};
