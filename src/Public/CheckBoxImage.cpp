/*
 * Turns a selection, given as a state, two counts or a select code, into the name of its check-box
 * image.
 */
#include "Public/CheckBoxImage.h"

QString CheckBoxImage::forState(State state)
{
    switch (state) {
    case State::All:
        return QStringLiteral("checkbox-checked");
    case State::Some:
        return QStringLiteral("checkbox-halfchecked");
    case State::None:
        break;
    }
    return QStringLiteral("checkbox-unsel");
}

CheckBoxImage::State CheckBoxImage::stateOf(qsizetype chosen, qsizetype total)
{
    // Tested first, so 0 of 0 is None and not All; 2 of 3 is Some.
    if (chosen <= 0)
        return State::None;
    return chosen >= total ? State::All : State::Some;
}

QString CheckBoxImage::forSelectCode(qint32 code)
{
    return forState(code == 1 ? State::All : code == 2 ? State::Some : State::None);
}

QString CheckBoxImage::disabled()
{
    return QStringLiteral("checkbox-unsel-disable");
}
