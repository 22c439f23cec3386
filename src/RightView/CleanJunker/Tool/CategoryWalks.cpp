#include "RightView/CleanJunker/Tool/CategoryWalks.h"

#include <algorithm>

CategoryWalks::CategoryWalks(const QStringList& roots, const QStringList& seenFromStart, QSet<QString>& seen)
    : m_seen(seen), m_seenFromStart(seenFromStart)
{
    m_prefixes.reserve(size_t(roots.size()));
    m_sorted.reserve(size_t(roots.size()));
    for (qsizetype index = 0; index < roots.size(); ++index) {
        m_prefixes.push_back(JunkWalk::entryPrefix(roots.at(index)));
        m_sorted.emplace_back(m_prefixes.back(), index);
    }
    std::sort(m_sorted.begin(), m_sorted.end());
    std::sort(m_seenFromStart.begin(), m_seenFromStart.end());
}

JunkWalk::SharedPaths CategoryWalks::forRoot(qsizetype index) const
{
    JunkWalk::SharedPaths shared;
    shared.seen = &m_seen;
    const QString& own = m_prefixes.at(size_t(index));
    const auto note = [&](qsizetype other) {
        if (other < index)
            shared.askEverywhere = true;
        else if (other > index)
            shared.keepBelow.append(m_prefixes.at(size_t(other)));
    };
    // The roots whose paths begin with this root's folder (itself among them) follow it in text
    // order.
    const auto byText = [](const std::pair<QString, qsizetype>& entry, const QString& text) { return entry.first < text; };
    for (auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), own, byText);
         at != m_sorted.end() && at->first.startsWith(own); ++at)
        note(at->second);
    // The roots whose folder holds this root's paths: their prefixes end with "/" (or are empty), so
    // each is this root's prefix up to one of its "/".
    for (qsizetype end = 0; end < own.size(); ++end) {
        if (end > 0 && own.at(end - 1) != QLatin1Char('/'))
            continue;
        const QString holder = own.left(end);
        for (auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), holder, byText);
             at != m_sorted.end() && at->first == holder; ++at)
            note(at->second);
    }
    for (auto at = std::lower_bound(m_seenFromStart.begin(), m_seenFromStart.end(), own);
         at != m_seenFromStart.end() && at->startsWith(own); ++at)
        shared.askBelow.append(*at);
    return shared;
}
