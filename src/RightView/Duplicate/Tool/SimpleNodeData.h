#pragma once

#include "RightView/Duplicate/Tool/AppAttrbItem.h"
#include "RightView/Duplicate/Tool/TreeNodeData.h"
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

// What a row of the duplicate result shows of its icon: the icon of the file at path, or, when path
// is empty, the icon of the file type (an extension, "APP" for a bundle). The page draws it.
struct NodeIcon {
    QString path;
    QString type;
    bool isNull() const { return path.isEmpty() && type.isEmpty(); }
};

// The data of a duplicate-result node: a group of identical files (or bundles), or one file.
class SimpleNodeData : public TreeNodeData
{
public:
    static std::shared_ptr<SimpleNodeData> leafDataWithName(const QString& name);
    static std::shared_ptr<SimpleNodeData> groupDataWithName(const QString& name);
    SimpleNodeData(const QString& name, bool isLeaf);

    QString name;     // a leaf: the full path; a group: the name of its files
    NodeIcon iconRep;
    bool isLeaf = false;
    bool isExpandable = true;
    quint64 fileSize = 0; // a group: the sum of its leaves
    // A group's extension ("" for none, "APP" for bundles); no value at all: not a group of files.
    std::optional<QString> extendName;
    bool Mark = false;
    qint32 selectNum = 0; // a file: 0/1; a group: 0 none, 1 all, 2 some checked
    qint32 fileType = 0;  // category 1 to 6, 0 when none
    QDateTime ModificationDate;
    QString showSelectNumStr;

    // What the leaf stands for: a file, or a bundle.
    FileItemPtr file;
    AppItemPtr bundle;

    bool isGroup() const { return !isLeaf; }

    int compareName(const TreeNodeData& other) const override;
    int compareSize(const TreeNodeData& other) const override;
    int compareDate(const TreeNodeData& other) const override;
    int compareNameR(const TreeNodeData& other) const override;
    int compareSizeR(const TreeNodeData& other) const override;
    int compareDateR(const TreeNodeData& other) const override;
    QString description() const override { return name; }
};
