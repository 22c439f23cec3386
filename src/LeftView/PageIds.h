#pragma once

// The fixed id of every feature page: its place in the navigation pane, in the page registry and
// in the page table. A page answers its id from getViewID.
namespace PageId {

enum : int {
    CleanJunker = 0,  // the junk cleaner, shown at start
    TaskManager = 1,  // the process manager
    Uninstall = 2,    // the uninstaller
    Internet = 3,     // the browser cleaner
    Duplicate = 4,    // the duplicate finder
    LagFile = 5,      // the large-file finder
    FileShare = 6,    // the shredder
    StartupItems = 7, // the startup items
    Disk = 8,         // the disk manager
    HightAction = 9,  // the quick actions
};

// How many pages there are; the ids run from 0 to count - 1.
inline constexpr int count = 10;

} // namespace PageId
