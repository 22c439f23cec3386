#pragma once

#include <QString>

// The program's localised text for key from its default string table; "" for a null key and for a
// key the table does not hold.
QString getLocalizedString(const QString& key);
