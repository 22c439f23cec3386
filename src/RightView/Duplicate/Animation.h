#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// The sliding bar of the duplicate search: a moving image slides over a track from the left and
// covers it at 100. While its refresh runs, a timer every timeSize seconds (0.02 s) calls its
// target's progress read.
class Animation : public QWidget
{
    Q_OBJECT
public:
    explicit Animation(QWidget* parent = nullptr);

    // What the refresh calls (the duplicate screen's getPrograss).
    void setTarget(std::function<void()> target) { m_target = std::move(target); }

    // Starts the refresh timer unless it runs.
    void startUpdatePrograss();
    // Places the moving image at x = p × W / 100 − W.
    void baseNumberSetPrograss(int percent);
    // Stops the refresh and shows the bar full, then parks the image at −W.
    void stop();

    bool isRefreshing() const { return m_timer.isActive(); }
    int goPrograss() const { return m_goPrograss; }
    QRect prograssFrame() const { return m_prograssView->geometry(); }
    // The x of the moving image for a progress value on a track width wide.
    static int slideX(int percent, int width) { return percent * width / 100 - width; }

private:
    int m_goPrograss = -310;
    double m_timeSize = 0.02;
    QTimer m_timer;
    std::function<void()> m_target;
    QLabel* m_bottomView = nullptr;
    QLabel* m_prograssView = nullptr;
};
