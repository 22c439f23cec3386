#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

// The six categories of a junk scan, in the order the scan walks them and the overview lists them.
// This table is the one place that knows them: the scanner reads where each category's junk lies,
// how it is walked and how its nodes start; the page reads the title, subtitle and icon through the
// scan's category nodes, the first state of each overview row, and the progress step.
//
// A category's index in the scan's result, its row's tag and its id are the same number.
struct JunkCategory {
    enum Id { SystemJunk = 0, ApplicationJunk, MailAttachments, Trash, DeveloperJunk, ChatJunk };
    static constexpr int Count = 6;

    // Where the category's junk is found, and how it becomes a tree.
    enum class Roots : quint8 {
        FolderTable,        // FindJunkerPath::folderPath's roots, each folder walked 10 levels deep
        TrashFolders,       // FindJunkerPath::folderPath's trash folders, one leaf per item in them
        ApplicationTargets, // the application-junk targets, grouped by application
        ChatTable,          // the chat-application table, one node per application
    };

    // How the category's overview row starts after a scan, and what it adds to the total. From the
    // first change of the selection on, every row follows its tree.
    enum class FirstCheck : quint8 {
        Whole,       // checked; the category's whole size counts
        AsItsLeaves, // checked, unchecked or half-checked as its leaves are; their selected size counts
        Unchecked,   // unchecked; nothing counts
        HalfChecked, // half-checked whatever its leaves; their selected size counts
    };

    Id id;
    QString title;
    QString subTitle;
    QString icon; // an image of the application's resources
    Roots roots;
    // The state the nodes of a scanned root start in; none where the category's own rules decide
    // per item (application junk per target, chat junk per application).
    std::optional<qint32> rootState;
    FirstCheck firstCheck;

    // The table, in id order.
    static const std::array<JunkCategory, Count>& all();
    // The category with the given id (0 to Count - 1).
    static const JunkCategory& at(int id);

    // The progress bar's per cent once the category with the given id is done: (id + 1) times a
    // share of the bar for each of the Count categories, rounded up to a tenth of a per cent ((id +
    // 1) × 16.7 for six), so at least 100 after the last one (the bar stops at its end).
    static double progressAfter(int id);
};
