#pragma once
// Readers of bit fields packed most-significant bit first (GPS subframes and
// packed records), and the comma splitter of OEM3-style ASCII logs.

#include <string>

// Bit 0 is the most significant bit of byte 0. Width 1 to 32, else 0.
// Only the bytes that hold the field are read.
unsigned nGetBitsMsb(const unsigned char* data, unsigned offset, int width);
int nGetSignedBitsMsb(const unsigned char* data, unsigned offset, int width);

// Moving bit cursor: set byte to the first byte and bitsLeft to 8 before use.
struct nBitCursor {
    const unsigned char* byte = nullptr;
    int bitsLeft = 8;
};

unsigned nReadBitsMsb(nBitCursor& cursor, int n);
int nReadSignedBitsMsb(nBitCursor& cursor, int n);

// Walks the separator-delimited fields of a log line one by one. Fields past
// the end of the text come back empty; the field that precedes "*hh" keeps the
// checksum attached, because only the separator ends a field.
class SearchLog {
public:
    SearchLog(int skip = 0, int fieldsPerStep = 1, char separator = ',', int enabled = 1,
              int nullAtEnd = 0);

    void SetText(const char* text);
    // The next field, valid until the next call. Raises nSearchExcept
    // "can't search from null pointer" before any text is set, and "no data
    // block" when a step covers no field (0 fields per step) unless null at end
    // is set, when it returns null instead.
    const char* NextField();

private:
    size_t skipFields(size_t from, int k) const;

    int nullAtEnd_;
    int enabled_;
    char separator_;
    int skip_;
    int fieldsPerStep_;
    bool hasText_ = false;
    size_t cursor_ = 0;
    std::string text_;
    std::string field_;
};
