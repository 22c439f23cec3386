#pragma once

#include "Platform/Error.h"
#include "Platform/ItemIdentity.h"
#include "Platform/ListedFolder.h"
#include "Platform/ListedItem.h"
#include "Platform/ProtectedFolders.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

class OpenFolder;

// What became of one item handed to the door.
enum class RemovalOutcome {
    Removed, // removed now: nothing is left under its name
    WasGone, // nothing was there when its removal started, so this removal freed nothing
    Changed, // no longer the entry that was listed, or a folder on its path is now a link: kept
    Failed,  // refused by the rules, or the removal failed: the error tells why
};

// How one removal goes. Each mode has its own refusals; all of them reach the entry without
// following a link on its way, act only while it is still the entry expected (when that is known),
// never take a link's target, never go into another mount, and never take the home folder or one
// of its own system folders whole.
enum class RemovalMode {
    Ordinary,    // the path-safety rules (asking the user where they say so), then the removal with
                 // its fallbacks: the entry's owner bits widened, then the administrator removal
    Quick,       // the rules, the plain removal, and once more after the entry's locks and owner bits
                 // were lifted (put back when it still fails)
    EmptyFolder, // the rules, then the folder only while it is empty; anything else is refused
    Overwritten, // the final removal of what the shredder overwrote: no path rules (its list refused
                 // the roots when it was made), the entry whole, no fallback
    ErasedFolder, // a folder whose entries the shredder erased: no path rules, only while empty
    Bundle,      // the uninstaller's application bundle: no path rules, the bundle whole, no fallback
    LoginItem,   // a login item's entry file, in the folder its list opened: no path rules, the entry
                 // alone, no fallback
};

// What a removal would do, answered without doing it (RemovalDoor::check).
struct RemovalCheck {
    // The outcome the removal would give: Removed when it would go ahead (after asking, when asks).
    // A failure of the disk operation itself (missing rights, a folder that gains an entry) is
    // known only by trying.
    RemovalOutcome outcome = RemovalOutcome::Failed;
    bool asks = false; // the rules would ask the user first
    Error error;       // the refusal, as the removal would give it
};

// The door's face: all an engine may ask of the guarded deleter. Every removal of the user's files
// goes through one of these, in one of the modes above; the deleter (GetAuthorization) is the door
// itself, and the program hands engines this face of it alone.
class RemovalDoor
{
public:
    static const QString errorDomain;      // "GetAuthorizationError"
    static const QString failureReasonKey; // "NSLocalizedFailureReason": a refusal's rule, for the user

    // Whether an error is a refusal by the rules (code 1002): nothing was tried. Its failure reason
    // (failureReasonKey) names the rule in the user's words.
    static bool isRefusalByRules(const Error& error);
    // Whether a removal went into the item and met a protected folder there (code 1008): that
    // folder stayed whole, with the folders holding it; what else it held may have gone. Its
    // failure reason says so in the user's words.
    static bool isProtectedFolderKept(const Error& error);
    // What to tell the user of a refusal by the rules, or of a protected folder kept: its failure
    // reason (its message when it has none); "" for any other error.
    static QString refusalReason(const Error& error);

    virtual ~RemovalDoor() = default;

    // The item, only while it is still the entry listed (when its identity is known), as the mode
    // says. Removed only when nothing is left under its name (an administrator removal's report is
    // checked); WasGone when nothing was there to begin with; Changed (error 1007, "changed since
    // the scan") when another entry is there now or a folder on its path has become a link.
    virtual RemovalOutcome remove(const ListedItem& item, RemovalMode mode, Error* error = nullptr) = 0;
    // What remove would answer for the item in that mode now, without removing, widening or asking.
    virtual RemovalCheck check(const ListedItem& item, RemovalMode mode) = 0;
    // The same removal for an engine that holds the entry's folder open already (the shredder after
    // its rename, the uninstaller's bundle, a login item's file): only the modes without path rules
    // (Overwritten, ErasedFolder, Bundle, LoginItem); the others are refused (EINVAL). The error is the file
    // operation's.
    virtual RemovalOutcome removeEntryIn(const OpenFolder& folder, const QByteArray& name,
                                         const ItemIdentity& expected, RemovalMode mode, Error* error = nullptr) = 0;

    // Removes entries of one listed folder in the Ordinary mode (an entry with onlyIfEmpty in the
    // EmptyFolder mode), reporting each in order. The folder is judged, checked against its listed
    // identity and opened once; each entry is judged by the rules from the folder's judgement and
    // its own name and identity, and removed relative to the open folder when it is still the entry
    // listed. What differs from its folder is judged alone, as remove does: a link (the rules judge
    // it by its target), an entry the rules would ask about, and a removal refused for rights (the
    // widening and administrator fallbacks).
    using EntryReport = std::function<void(qsizetype index, RemovalOutcome outcome, const Error& error)>;
    virtual void removeListedEntries(const ListedFolder& batch, const EntryReport& report) = 0;

    // The folders no removal takes whole or goes into, wherever they are met: the home folder, its
    // own system folders and every folder holding the home, as they are now and as the door has
    // seen them before (any thread). The walks that erase outside the door (the shredder's list)
    // consult them too.
    virtual ProtectedFolders protectedFolders() const = 0;

    // How many removals through the door have taken something so far (any thread). A page that
    // shows sizes of what other pages may remove measures them again once this has moved.
    virtual quint64 removalCount() const = 0;

    // One cleanup session for as long as it lives: one administrator script, and one cancel by the
    // user ends every later administrator removal of the session. Closed on every way out of the
    // scope that made it, an exception included. Made on any thread.
    class CleanupSession
    {
    public:
        explicit CleanupSession(RemovalDoor& door) : m_door(door) { m_door.beginCleanupSession(); }
        ~CleanupSession() { m_door.endCleanupSession(); }
        CleanupSession(const CleanupSession&) = delete;
        CleanupSession& operator=(const CleanupSession&) = delete;

    private:
        RemovalDoor& m_door;
    };

protected:
    virtual void beginCleanupSession() = 0;
    virtual void endCleanupSession() = 0;
};
