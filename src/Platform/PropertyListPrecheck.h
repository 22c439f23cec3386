#pragma once

#include <QByteArray>

// What a property list's bytes must pass before the property-list library may decode them. The
// library trusts its input in ways a file from an untrusted folder must not be trusted: it aborts
// the process on a binary dictionary key holding a NUL character, it follows shared binary objects
// once per reference (a few hundred bytes can stand for billions of values), and it recurses once
// per nesting level. The checks here read the bytes only, without recursion:
// - binary ("bplist"): the trailer, the offset table and every container reachable from the top
//   object are well-formed; no dictionary key is a UTF-16 string holding U+0000; the nesting is at
//   most maxDepth containers deep; the values, with every reference counted, number at most
//   maxValues;
// - XML (anything else): no NUL byte (no XML document holds one) and "array"/"dict" elements nested
//   at most maxDepth deep.
namespace PropertyListPrecheck {

bool admits(const QByteArray& bytes, int maxDepth, qint64 maxValues);

} // namespace PropertyListPrecheck
