#include "Platform/LocalizedCompare.h"

#include <QCollator>
#include <QLocale>

namespace LocalizedCompare {

namespace {

QCollator makeCollator()
{
    // The "C" locale has no collation rules of its own, and with it digits would compare as text;
    // plain English rules keep the file-browser order there.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

} // namespace

int localizedStandardCompare(const QString& a, const QString& b)
{
    thread_local const QCollator collator = makeCollator();
    return collator.compare(a, b);
}

} // namespace LocalizedCompare
