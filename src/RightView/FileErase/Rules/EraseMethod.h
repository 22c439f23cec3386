#pragma once

#include <QList>
#include <QString>

class UserDefaults;

// The shredder's erase methods, known by their tag 0 to 7: the label the shred window shows and
// the number of passes the overwrite makes. Every method writes zero bytes; they differ only in how
// many times. The user's last choice is kept in the user defaults under "WipeTimes" (its passes,
// which the shredder engine reads) and "WipeTimesTag" (its tag), always written together.
struct EraseMethod {
    int tag = 0;
    QString label;
    int passes = 1;

    static const QString wipeTimesKey;    // "WipeTimes"
    static const QString wipeTimesTagKey; // "WipeTimesTag"

    // The eight methods in tag order.
    static const QList<EraseMethod>& table();
    // Whether tag names one of them (0 to 7).
    static bool isKnownTag(int tag);
    // The passes stored for a tag: the table's for 3 to 7, 1 for every other tag, known or not.
    static int passesForTag(int tag);
    // The label shown for a tag: the table's, or the first method's for a tag outside 0 to 7.
    static QString labelForTag(int tag);
    // The label for a tag written as decimal text ("0" to "7"); any other text, or none, gives the
    // first method's label.
    static QString labelForTagText(const QString& text);

    // Stores a choice: "WipeTimes" (its passes) and "WipeTimesTag" (the tag) together, then
    // synchronises the defaults.
    static void storeChoice(UserDefaults& defaults, int tag);
    // The tag of the stored choice as decimal text; "0" when none is stored.
    static QString storedTagText(UserDefaults& defaults);
};
