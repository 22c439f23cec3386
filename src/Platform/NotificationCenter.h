#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <mutex>

// A notification centre: observers of a name are called synchronously, on the posting
// thread, in the order they were added.
class NotificationCenter
{
public:
    using Observer = std::function<void(const QVariant& object, const QVariantMap& userInfo)>;

    // Posted once per change of the desktop's appearance (light or dark):
    // "AppleInterfaceThemeChangedNotification".
    static const QString themeChanged;

    // Returns a token for removeObserver.
    int addObserver(const QString& name, Observer observer);
    void removeObserver(int token);
    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

private:
    struct Entry {
        QString name;
        Observer observer;
    };
    std::mutex m_mutex;
    std::map<int, Entry> m_observers;
    int m_nextToken = 1;
};
