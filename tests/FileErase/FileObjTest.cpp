// The shredder's records as the page makes them.

#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include "Platform/FileOperations.h"
#include "RightView/FileErase/Tool/FileObj.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Makes records for files, a folder and a symbolic link in a temporary home and compares their
// fields with a table.
TEST(FileObj, RecordsOfChosenItems)
{
    TempHome home;
    // The contents differ in length so that sizes tell the items apart. These 5 bytes must not
    // show up in the size of Photos.
    home.writeFile("Photos/a.jpg", "12345");
    home.writeFile("archive.tar.gz", "1234567");
    home.writeFile(".bashrc", "123");
    // The link's text has 14 characters while its target holds 7 bytes, so a size of 14 shows that
    // the link was not followed.
    ASSERT_EQ(::symlink("archive.tar.gz", QFile::encodeName(home.file("shortcut")).constData()), 0);

    struct Case {
        QString relative;
        bool isDir;
        bool zeroSizeForFolder;
        QString name;
        // What follows the last dot: "gz" for archive.tar.gz, nothing for .bashrc, whose only dot
        // leads the name.
        QString type;
        qint64 size; // -1: the folder's own size, whatever the file system gives it
        bool isLink;
    } cases[] = {
        {"archive.tar.gz", false, true, "archive.tar.gz", "gz", 7, false},
        {".bashrc", false, true, ".bashrc", "", 3, false},
        {"Photos", true, true, "Photos", "Folder", 0, false},
        {"Photos", true, false, "Photos", "Folder", -1, false},
        {"shortcut", false, true, "shortcut", "", 14, true}, // the link's own size: its target's name
    };
    for (const Case& c : cases) {
        const FileObjPtr record = FileObj::make(home.file(c.relative), c.isDir, systemFiles(), c.zeroSizeForFolder);
        EXPECT_EQ(record->name, c.name);
        EXPECT_EQ(record->url, home.file(c.relative));
        EXPECT_EQ(record->type, c.type) << c.relative.toStdString();
        if (c.size >= 0)
            EXPECT_EQ(record->size, c.size) << c.relative.toStdString();
        else
            EXPECT_GT(record->size, 0) << c.relative.toStdString();
        EXPECT_EQ(record->isDir, c.isDir);
        EXPECT_TRUE(record->isSelect);
        EXPECT_EQ(record->isSymbolicLink, c.isLink) << c.relative.toStdString();
        EXPECT_FALSE(record->isSSD);
        EXPECT_TRUE(record->failStr.isEmpty());
        EXPECT_TRUE(record->listed.identity.isKnown());
    }
    // A path that does not exist answers false, just as a plain file would.
    EXPECT_FALSE(FileObj::isFileSymbolicLink(home.file("missing"), systemFiles()));
}

} // namespace
