#pragma once

#include <QDialog>
#include <functional>

class QLabel;

// The first-aid question: "在“<name>”上运行急救？" with verify ("检查"), repair ("运行") and
// "取消". Verify and repair close the dialog, then tell the page.
class FristAidViewController : public QDialog
{
    Q_OBJECT

public:
    explicit FristAidViewController(QWidget* parent = nullptr);

    std::function<void()> checkDiskAction;
    std::function<void()> repairDiskAction;

    void changeAidDiskName(const QString& name);
    QString question() const;
    void checkButAction();
    void repaireButAction();
    void closeWindow() { done(0); }

protected:
    void reject() override { closeWindow(); }

private:
    QLabel* m_topLabel;
};
