#pragma once

// Reading the disk of a Mac-shaped root in integration tests: what is there, in a stable order.

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QStringList>

#include <initializer_list>

// Every file, folder and link below the given folders, links not followed.
inline QSet<QString> diskEntries(std::initializer_list<const char*> roots)
{
    QSet<QString> entries;
    for (const char* root : roots) {
        QDirIterator it(QString::fromLatin1(root), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.insert(it.next());
    }
    return entries;
}

inline QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}
