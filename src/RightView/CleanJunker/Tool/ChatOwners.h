#pragma once

#include <QString>
#include <QStringList>

// The chat applications whose data has a category of its own (the chat-application category). Every
// other category leaves data owned by these identifiers alone, so no file is shown, counted or
// cleaned twice.
namespace ChatOwners {

// The owners' bundle identifiers.
const QStringList& identifiers();

// Exact, case-sensitive.
bool contains(const QString& owner);

} // namespace ChatOwners
