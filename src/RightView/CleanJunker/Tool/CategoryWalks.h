#pragma once

#include "RightView/CleanJunker/Tool/JunkWalk.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The folder walks of one junk category, one per root, and what each needs of the paths the
// category's walks have met (JunkWalk::SharedPaths): a walk can meet a path another walk meets only
// when the paths of one begin with the other's folder, as the walks spell them. Worked out once for
// all roots, in about n log n for n roots.
class CategoryWalks
{
public:
    // roots: the category's roots in the order they are walked (those that will not be walked
    // included); seenFromStart: the paths in seen before the walks begin.
    CategoryWalks(const QStringList& roots, const QStringList& seenFromStart, QSet<QString>& seen);

    // What the walk of roots[index] notes and asks for: the paths a later walk can meet are noted,
    // and the walk asks for its paths wherever an earlier walk, or the paths seen from the start,
    // can hold them.
    JunkWalk::SharedPaths forRoot(qsizetype index) const;

private:
    QSet<QString>& m_seen;
    std::vector<QString> m_prefixes;                     // each root's entry prefix, by index
    std::vector<std::pair<QString, qsizetype>> m_sorted; // the same, in text order, with their index
    QStringList m_seenFromStart;                         // in text order
};
