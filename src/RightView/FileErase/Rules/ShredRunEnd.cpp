#include "RightView/FileErase/Rules/ShredRunEnd.h"

#include "Platform/FileOperations.h"

#include <QStringList>

const QString ShredRunEnd::ErasedText = QStringLiteral("Erased");
const QString ShredRunEnd::FailedText = QStringLiteral("Failed");

ShredRunEnd::Outcome ShredRunEnd::finish(std::vector<FileObjPtr>& rows, const std::vector<FileObjPtr>& processed,
                                         bool cancelled, FileOperations& files)
{
    Outcome outcome;
    QStringList failedItems;
    QStringList mayRemainItems;
    for (const FileObjPtr& item : processed) {
        if (item && item->failStr == FileObj::FailText)
            failedItems << item->url;
        if (item && item->failStr == FileObj::MayRemainText)
            mayRemainItems << item->url;
    }
    auto holdsItemOf = [](const QStringList& items, const QString& rowPath) {
        for (const QString& path : items)
            if (path == rowPath || path.startsWith(rowPath + QLatin1Char('/')))
                return true;
        return false;
    };

    std::vector<FileObjPtr> kept;
    for (const FileObjPtr& row : rows) {
        if (!row->isSelect) {
            kept.push_back(row);
            continue;
        }
        if (isStillThere(row->url, files) || holdsItemOf(failedItems, row->url)) {
            row->failStr = FailedText;
            ++outcome.failed;
        } else if (holdsItemOf(mayRemainItems, row->url)) {
            row->failStr = FileObj::MayRemainText;
            ++outcome.mayRemain;
        } else {
            row->failStr = ErasedText;
            ++outcome.erased;
        }
    }
    rows = std::move(kept);
    outcome.showFailView = cancelled || !failedItems.isEmpty() || outcome.failed > 0;
    return outcome;
}

bool ShredRunEnd::isStillThere(const QString& path, FileOperations& files)
{
    ItemStatus status;
    Error error;
    if (files.itemStatus(path, &status, &error))
        return true;
    return !FileOperations::isNoSuchItem(error);
}
