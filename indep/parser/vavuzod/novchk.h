#pragma once
// Checksums of the OEM3-style logs: the text form's "*hh" XOR and the binary
// form's XOR byte at offset 3.

// XOR of the characters between "$" and the last "*" against the two hex
// digits after it (either case).
bool vVavUzodTextChecksumOk(const char* record, int length);
// XOR of every byte of the message but the checksum byte against that byte.
bool vVavUzodBinaryChecksumOk(const char* record, int length);
