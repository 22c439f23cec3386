#pragma once

class BlueLightClient;

// The night-shift program: "glowset strength", the strength in per cent as decimal text.
//
// With no argument nothing happens. Otherwise the first argument is read as a float in the C
// locale (leading blanks skipped, then the longest prefix of an optional sign, digits, a point,
// digits and an optional exponent; text without such a prefix reads as 0) and divided by 100,
// without clamping. A strength other than 0 is set and committed, then the filter is switched on;
// a strength of 0 switches it off. Further arguments are ignored, nothing is printed and the
// answer, the exit status, is always 0.
int glowsetMain(int argc, char** argv, BlueLightClient& client);
