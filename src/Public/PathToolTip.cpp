/*
 * Lets Qt's own guess decide whether the text needs escaping.
 */
#include "Public/PathToolTip.h"

#include <QTextDocument>

QString pathToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}
