#pragma once

#include "MacRootDescription.h"

#include <QByteArray>
#include <QString>
#include <sys/types.h>

// Builds a folder laid out like a Mac's start disk from a description: the system's folders with
// their usual owners and modes, a home per user under Users, the per-user temporary folders under
// private/var/folders, var and tmp as links into private, each volume's trash folders, then the
// described items. Nothing is ever written through a symbolic link, including the links the
// description itself makes. The folder ".macroot" at the top holds the description and the
// password-database lines of the root's users (the entering script installs them).
//
// Runs as root: the items belong to the users of the root, as on a Mac.
class MacRootBuilder
{
public:
    explicit MacRootBuilder(const MacRootDescription& description);

    // Builds the root at rootPath, which must not exist, be an empty folder or hold an earlier
    // root (which is removed first). On failure answers false with *error set.
    bool build(const QString& rootPath, QString* error);

    static constexpr gid_t wheelGroup = 0;
    static constexpr gid_t staffGroup = 20;
    static constexpr gid_t adminGroup = 80;

private:
    struct Owner {
        uid_t uid = 0;
        gid_t gid = wheelGroup;
    };
    bool prepareRoot(const QString& rootPath, QString* error);
    bool buildSkeleton(QString* error);
    bool buildItem(const MacRootItem& item, QString* error);

    Owner defaultOwner(const QString& path) const;
    Owner itemOwner(const MacRootItem& item) const;

    // Opens (making it and its parents when needed, owned by owner with mode 0755 for the parents)
    // the folder at path inside the root, never following a link. Answers -1 with *error set.
    int openFolder(const QString& path, Owner owner, mode_t mode, QString* error);
    // Makes a new file (never replacing one) holding bytes.
    bool writeFile(const QString& path, const QByteArray& bytes, Owner owner, mode_t mode, QString* error);
    // Makes a new file of size bytes: data made from seed (the same seed gives the same bytes), or
    // a hole when sparse.
    bool writeGeneratedFile(const QString& path, qint64 size, const QByteArray& seed, bool sparse, Owner owner,
                            mode_t mode, QString* error);
    int createFile(const QString& path, Owner owner, QString* error);
    bool finishFile(int fd, const QString& path, Owner owner, mode_t mode, QString* error);
    bool makeLink(const QString& path, const QString& target, Owner owner, QString* error);

    const MacRootDescription& m_description;
    int m_rootFd = -1;
};
