#pragma once

#include <QPointer>

class QDialog;
class QLabel;
class QPushButton;
class UserDefaults;
class Workspace;

// The About window: the program's name, version and a short description, and a button that opens
// our web page ("AboutURL", in the language of the defaults given) through the workspace given.
// Each opening makes a new controller.
class KwPreferenceWindowController
{
public:
    KwPreferenceWindowController(Workspace& workspace, const UserDefaults& defaults);
    ~KwPreferenceWindowController();
    KwPreferenceWindowController(const KwPreferenceWindowController&) = delete;
    KwPreferenceWindowController& operator=(const KwPreferenceWindowController&) = delete;

    // The window; the first call builds it.
    QDialog* window();

    // Centres the window and runs it application-modally.
    int runModal();

    // The window's close button: ends the modal run and closes the window.
    void closeWindow();
    // Opens our web page; the window stays open.
    void aboutButtonAction();

    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* descriptionLabel() const { return m_descriptionLabel; }
    QLabel* copyrightLabel() const { return m_copyrightLabel; }
    QPushButton* aboutButton() const { return m_aboutButton; }

private:
    void loadWindow();
    void windowDidLoad();

    Workspace& m_workspace;
    const UserDefaults& m_defaults;
    QPointer<QDialog> m_window;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QLabel* m_copyrightLabel = nullptr;
    QPushButton* m_aboutButton = nullptr;
};
