#include "indep/parser/vavuzod/novchk.h"

#include "classlib/base/hextext.h"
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
    if (star < 0 || star + 2 >= length)
        return false;
    const int high = iHexDigit(record[star + 1]);
    const int low = iHexDigit(record[star + 2]);
    if (high < 0 || low < 0)
        return false;
    unsigned char sum = 0;
    for (int k = 1; k < star; ++k)
        sum ^= static_cast<unsigned char>(record[k]);
    return sum == ((high << 4) | low);
}

bool vVavUzodBinaryChecksumOk(const char* record, int length) {
    vCheckArguments(record, length);
    if (length < 4)
        return false;
    unsigned char sum = 0;
    for (int k = 0; k < length; ++k)
        if (k != 3)
            sum ^= static_cast<unsigned char>(record[k]);
    return sum == static_cast<unsigned char>(record[3]);
}
