// The kind a single value votes for, from the shape of its text alone: a
// pure function of the bytes, used when a value is recorded.
#pragma once

#include <cstddef>

// The kind code (model/value_kind.h) of the `length` bytes at text, 0 when
// they fall into no bucket. Null text counts as empty.
//
// The text is judged with its leading and trailing blanks (bytes 0x00 to
// 0x20) left out; nothing left means no kind. The first shape that the
// whole remainder has decides ("D" is one digit 0 to 9):
//  - date: DDDD-DD-DD, optionally followed by 'T' or one space and a time;
//    a time D{1,2}:DD or D{1,2}:DD:DD, optionally with a fraction .D+ and
//    then 'Z' or a zone +DD:DD, -DD:DD, +DDDD, -DDDD; D{1,2}/D{1,2}/DD,
//    D{1,2}/D{1,2}/DDDD, DDDD/D{1,2}/D{1,2}; D{1,2}.D{1,2}.DDDD;
//  - number: an optional sign, then digits;
//  - float: an optional sign, digits with one '.' and a digit on at least
//    one side of it, or digits alone, then optionally 'e' or 'E', an
//    optional sign and digits;
//  - currency: an optional '-', then a sign and an amount or an amount and
//    a sign, with at most one space between them; a sign is $, the UTF-8
//    pound, euro or yen sign, or a three-letter ISO code of a major
//    currency (USD, EUR, ...); an amount is digits followed by any number of
//    groups of ',' or '.' and digits;
//  - url: http://, https:// or ftp:// in any letter case, then at least one
//    byte, and no blank anywhere;
//  - email: exactly one '@' with at least one byte before it, no blank, and
//    after it a part holding a '.' that is neither its first nor last byte.
// Bytes above 0x7F are never digits, letters of a code or blanks.
int valueKindOf(const char* text, size_t length);
