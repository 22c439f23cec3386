#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy of the program per user. The first copy listens on a local socket that only
// the user can reach; a later start finds it there, asks it to show itself and ends. The running
// copy hears that as a reopen request, the way a desktop reopens a running application.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT

public:
    // name is the socket's name; defaultName() gives the program's per-user one.
    explicit SingleInstanceGuard(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // In the user's runtime folder when the desktop gives one, else in the temporary folder with
    // the user id in the name.
    static QString defaultName();

    // Answers true when this process is now the running copy. Answers false when another copy
    // runs; that copy has then been asked to show itself.
    bool becomePrimary();

signals:
    void reopenRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};
