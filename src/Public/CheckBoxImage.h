#pragma once

#include <QString>
#include <QtGlobal>

// The names of the check-box images ("checkbox-…", resources of the application) that the header
// boxes and the row boxes of every list show for a selection of three states. Core: engines that
// hand a list its header state name the image here, and the models draw it by name.
class CheckBoxImage
{
public:
    CheckBoxImage() = delete;

    // A selection of the rows below a box: none, some or all of them chosen.
    enum class State { None, Some, All };

    // "checkbox-unsel", "checkbox-halfchecked" or "checkbox-checked".
    static QString forState(State state);

    // The state of chosen rows out of total: None when none is chosen (an empty list included),
    // All when every one is, else Some.
    static State stateOf(qsizetype chosen, qsizetype total);
    static QString forCount(qsizetype chosen, qsizetype total) { return forState(stateOf(chosen, total)); }

    // A row's own box: "checkbox-checked" or "checkbox-unsel".
    static QString forChecked(bool checked) { return forState(checked ? State::All : State::None); }

    // A selection code as the tree nodes keep it (0 not selected, 1 selected, 2 partly selected);
    // any other code is not selected.
    static QString forSelectCode(qint32 code);

    // The box of a row that cannot be chosen: "checkbox-unsel-disable".
    static QString disabled();
};
