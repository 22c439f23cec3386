#pragma once

#include <QString>
#include <QStringList>

// A modal alert as the program asks for one. Logic builds the request; the application hands the
// program's services a presenter that shows a real dialog, tests one that answers as scripted.
struct AlertRequest {
    enum class Style { Warning, Informational, Critical };
    enum class Icon { None, GenericFile };

    QString messageText;
    QString informativeText;
    QStringList buttons; // in order; the first is the default
    Style style = Style::Warning;
    Icon icon = Icon::None;
    int iconSize = 64;
};

class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert modally on the main thread and answers the index of the chosen button, or -1
    // when the alert ended any other way.
    virtual int runModal(const AlertRequest& request) = 0;
};

// Runs the alert through presenter on the main thread (directly there, else by a synchronous hop)
// and answers the chosen button's index, or -1 (also with no presenter). Two workers asking at once
// are answered one after the other.
int runAlert(AlertPresenter* presenter, const AlertRequest& request);
