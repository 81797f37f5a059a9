/*
 * Validates the arguments, locates the text checksum and leaves the XOR itself to oemframe.
 */
#include "indep/parser/vavuzod/novchk.h"

#include "classlib/base/oemframe.h"
#include "indep/except/vxbase.h"

namespace {

void vCheckArguments(const char* record, int length) {
    if (record == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    if (length <= 0)
        vThrowAssert(__FILE__, __LINE__);
}

}  // namespace

bool vVavUzodTextChecksumOk(const char* record, int length) {
    vCheckArguments(record, length);
    int star = -1;
    for (int k = length - 1; k >= 0; --k)
        if (record[k] == '*') {
            star = k;
            break;
        }
    // Both hex digits must lie inside the record: with the star at index 10 the length must be at
    // least 13.
    if (star < 0 || star + 2 >= length)
        return false;
    return oemframe::TextXorOk(record, record + star);
}

bool vVavUzodBinaryChecksumOk(const char* record, int length) {
    vCheckArguments(record, length);
    return oemframe::Oem3BinaryXorOk(record, length);
}
