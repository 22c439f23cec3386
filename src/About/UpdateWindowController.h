#pragma once

#include "Platform/BackgroundWork.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

class HttpClient;
class QDialog;
class QLabel;
class QProgressBar;
class QScrollArea;
class QWidget;
class TextImageButton;
class UpdateWindow;
class UserDefaults;
class Workspace;

// The update window: fetches the release list from the link "IniURL" and compares its
// "VersionCheck" with the installed one. It shows one of four views: checking, no network, no
// update (also when the list could not be fetched), or the new version with its release notes.
// The check runs the first time the window is loaded; the application keeps the controller, so
// later openings show the same result. The list is fetched through the HTTP client given, the
// links looked up in the language of the defaults given and opened through the workspace given.
//
// Everything in the release list comes from the network: it is shown as plain text only, and a
// value of an unexpected type is treated as missing.
class UpdateWindowController
{
public:
    UpdateWindowController(HttpClient& http, Workspace& workspace, const UserDefaults& defaults);
    ~UpdateWindowController();
    UpdateWindowController(const UpdateWindowController&) = delete;
    UpdateWindowController& operator=(const UpdateWindowController&) = delete;

    // The window; the first call builds it, fades it in and starts the check.
    QDialog* window();

    // Centres the window, shows it fully opaque and runs it application-modally.
    int runModal();

    // Starts the check on the program's queue; its result comes back to the main thread while the
    // controller lives.
    void getVersionChange();

    // Compares the fetched list (nothing when the fetch failed) with the installed version and
    // shows the matching view. Main thread.
    void whatIsNewVersionDiff(std::optional<QVariantMap> fetched);

    // The height of string laid out in font at width, wrapping words.
    static double heightForStringDrawing(const QString& string, const QFont& font, double width);

    // The window's own close button and the four close buttons: end the modal run and close.
    void closeWindow();
    void closeWindowAction();
    // Opens the download page ("UpdateURL"); the window stays open.
    void updateClickHereAction();
    // A request to close the window by other means (Escape): fades it out first, then closes it.
    // Answers false: the close happens when the fade ends.
    bool windowShouldClose();

    // Whether the release list may be fetched from url: over https, or from this machine itself.
    static bool isAcceptableReleaseListUrl(const QUrl& url);

    // The release list at the link "IniURL", fetched through http: nothing when there is no
    // acceptable link or the answer is not a property-list dictionary. Blocks while the list is
    // fetched.
    static std::optional<QVariantMap> fetchReleaseList(HttpClient& http, const UserDefaults& defaults);

    QWidget* checkProgressView() const { return m_checkProgressView; }
    QWidget* noNetworkView() const { return m_noNetworkView; }
    QWidget* noUpdateView() const { return m_noUpdateView; }
    QWidget* haveUpdateView() const { return m_haveUpdateView; }
    QLabel* titleLable() const { return m_titleLable; }
    QLabel* versionLabel() const { return m_versionLabel; }
    QScrollArea* changeValueScrollView() const { return m_changeValueScrollView; }
    QWidget* showVersionScrollView() const { return m_showVersionScrollView; }
    TextImageButton* proClose() const { return m_proClose; }
    TextImageButton* noNetClose() const { return m_noNetClose; }
    TextImageButton* noUpdateClose() const { return m_noUpdateClose; }
    TextImageButton* haveClose() const { return m_haveClose; }

private:
    void loadWindow();
    void awakeFromNib();
    void windowDidLoad();
    void showOnly(QWidget* view);
    void layoutReleaseNotes(const QVariantMap& notes);
    void fadeTo(double opacity);
    void animationDidStop();

    HttpClient& m_http;
    Workspace& m_workspace;
    const UserDefaults& m_defaults;
    QPointer<UpdateWindow> m_window;
    QWidget* m_checkProgressView = nullptr;
    QWidget* m_noNetworkView = nullptr;
    QWidget* m_noUpdateView = nullptr;
    QWidget* m_haveUpdateView = nullptr;
    QLabel* m_titleLable = nullptr;
    QLabel* m_versionLabel = nullptr;
    QScrollArea* m_changeValueScrollView = nullptr;
    QWidget* m_showVersionScrollView = nullptr;
    QProgressBar* m_progressBar = nullptr;
    TextImageButton* m_proClose = nullptr;
    TextImageButton* m_noNetClose = nullptr;
    TextImageButton* m_noUpdateClose = nullptr;
    TextImageButton* m_haveClose = nullptr;
    LifeToken m_life; // last: the check's result is dropped once the controller is gone
};
