#pragma once

#include "Public/NfAttachedWindow.h"
#include "RightView/DiskManger/Tool/DiskPageModel.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class FormatTypeViewController;
class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class TextImageButton;

// The erase confirmation: "格式化'<name>'?", the warning, the new name and (except for an APFS
// volume, which keeps its type) the file-system type picked from a small menu of the types this
// machine can make. Confirming shows the working state and hands the name and the shown type to the
// page, which closes the dialog when the erase is over; cancelling or the close box erases nothing.
// Where no type the volume may take can be made, or the disk utility did not tell what it can make,
// the dialog says so and cannot be confirmed.
class MakeSureFormatViewController : public QDialog
{
    Q_OBJECT

public:
    explicit MakeSureFormatViewController(QWidget* parent = nullptr);
    ~MakeSureFormatViewController() override;

    // The page's erase: the name field's text and the type label's text.
    std::function<void(const QString& name, const QString& shownType)> makeSureToFormat;

    // The types offered (every type until it is given); before setName.
    void setFormatTypes(const QList<FormatType>& offered) { m_offered = offered; }
    // The disk utility did not tell which types it can make: none is offered, and the dialog says
    // why; before setName.
    void setFormatsUnknown()
    {
        m_offered.clear();
        m_formatsUnknown = true;
    }
    void setName(const QString& name, const QString& type);
    void okButtonAction();
    void noButtonAction() { closeWindow(); }
    void closeWindow();

    void openMenuAction();
    void selectFormatbyType(int row);
    void mouseEixtView(bool exited);
    void closeMattachedWindow();

    QString question() const;
    QString warning() const;
    QString typeText() const;
    bool typeChangeable() const;
    bool canConfirm() const;
    bool isWorking() const;
    bool isMenuOpen() const { return m_menuWindow != nullptr; }
    QLineEdit* nameField() const { return m_nameTextFiled; }

protected:
    void reject() override { closeWindow(); }

private:
    QLabel* m_nameLabel;
    QLabel* m_nodeLabel;
    QLineEdit* m_nameTextFiled;
    QLabel* m_typeLabel;
    QPushButton* m_typeSelectBut;
    QLabel* m_openImageV;
    TextImageButton* m_okButton;
    TextImageButton* m_noButton;
    QWidget* m_makeSureView;
    QWidget* m_formatView;
    QProgressBar* m_loading;
    bool m_isPopSortWin = false;
    QList<FormatType> m_offered = formatTypes();
    bool m_formatsUnknown = false;
    FormatTypeViewController* m_formatTypeVC = nullptr;
    QPointer<NfAttachedWindow> m_menuWindow;
};
