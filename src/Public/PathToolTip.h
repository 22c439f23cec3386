#pragma once

#include <QString>

// The tool tip for a path or a name: its own characters, shown as plain text. Qt draws a tool tip
// that looks like markup ("<b>", "<h1>", an entity) as rich text, so such a text is converted to
// markup that shows it literally; any other text, the empty text included, is returned as it is.
QString pathToolTip(const QString& text);
