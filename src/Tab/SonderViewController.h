#pragma once

#include "Platform/BackgroundWork.h"
#include "Tab/PopBaseView.h"

class OutputVolume;

// The volume pop-over: a slider of the default output's volume in per cent and a button that
// silences it. The sound server is asked and set off the main thread; moves of the slider are
// set one at a time, the latest one last. Tells the panel when the pointer leaves it.
class SonderViewController : public PopBaseView
{
    Q_OBJECT
public:
    SonderViewController(OutputVolume& output, QWidget* parent = nullptr);

    // Reads the current volume and shows it.
    void changeSondValue();
    // The slider moved to a per cent.
    void changeSound(double percent);
    // Silence: 0.001, not muted.
    void closeSoundButtonAction();

    QString closeButtonImage() const { return m_closeImage; }

private:
    void showImage(const QString& name);

    OutputVolume& m_output;
    QString m_closeImage;
    LatestOnlyRunner m_setter;
    LifeToken m_life;
};
