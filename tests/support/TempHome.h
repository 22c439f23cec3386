#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fixture home folder: a fresh folder on the normal file system (so inode numbers are well above
// 99) that $HOME points to while the object lives. It is made outside every folder the deleter's
// rules blacklist: in POMVEX_FIXTURE_PARENT, else the working folder, /srv/pomvex-fixtures or the
// user's home folder, whichever first lies outside them; the test run stops at once when none does.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The home folder's real path.
    QString path() const;
    // path() + "/" + relative
    QString file(const QString& relative) const;

    // Creates a file (and its folders) holding bytes; answers its path.
    QString writeFile(const QString& relative, const QByteArray& bytes = {}) const;
    // Creates a folder (and its parents); answers its path.
    QString makeDir(const QString& relative) const;

    // The same for any path (its folders made), and what a file holds ("" when unreadable).
    static QString writeFileAt(const QString& path, const QByteArray& bytes = {});
    static QByteArray readFileAt(const QString& path);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_savedHome;
    bool m_hadHome = false;
};

// Whether an entry is at path: a link counts as itself, whatever it leads to.
bool exists(const QString& path);
