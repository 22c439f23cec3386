/*
 * Makes a record dated by the clock at construction; the other fields keep their declared
 * defaults.
 */
#include "RightView/StarupItems/Tool/JtLoginStartItem.h"

JtLoginStartItem::JtLoginStartItem(Source itemSource) : source(itemSource), date(QDateTime::currentDateTime()) {}
