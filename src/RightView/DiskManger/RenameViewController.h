#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class TextImageButton;

// The rename dialog: the volume's name in an editable field, "继续" and "取消". Confirming hands
// the typed name to the page; cancel and the close box change nothing.
class RenameViewController : public QDialog
{
    Q_OBJECT

public:
    explicit RenameViewController(const QString& name, QWidget* parent = nullptr);

    std::function<void(const QString& name)> makeSureToChangeName;

    QLineEdit* inputName() const { return m_inputName; }
    void okButtonAction();
    void noButtonAction() { closeWindow(); }
    void closeWindow() { done(0); }

protected:
    void reject() override { closeWindow(); }

private:
    QLineEdit* m_inputName;
};
