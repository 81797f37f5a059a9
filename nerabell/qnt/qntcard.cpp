/*
 * Maps card file kinds to type letters and extensions and back, and records errors for the QNT
 * protocol objects. The lookups answer 0 or an empty string for anything unknown, which callers
 * use to refuse a name.
 */
#include "nerabell/qnt/qntcard.h"

#include <cerrno>
#include <cstring>

#include "nerabell/objects/texts.h"

namespace nerabell {

int32_t KindOfLetter(uint8_t letter) {
    switch (letter) {
        case 'Z': return kKindQnt;
        case 'Y': return kKindQn2;
        case 'A': return kKindDwq;
        default: return 0;
    }
}

char LetterOfKind(int32_t kind) {
    switch (kind) {
        case kKindQnt: return 'Z';
        case kKindQn2: return 'Y';
        case kKindDwq: return 'A';
        default: return 0;
    }
}

const char* ExtensionOfKind(int32_t kind) {
    switch (kind) {
        case kKindQnt: return ".QNT";
        case kKindQn2: return ".QN2";
        case kKindDwq: return ".DWQ";
        default: return "";
    }
}

int32_t KindOfName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        return 0;
    // The extension runs from the first dot to the end, so "A.B.QNT" gives ".B.QNT" and matches no
    // kind.
    std::string ext = name.substr(dot);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (int32_t kind : {kKindQnt, kKindQn2, kKindDwq})
        if (ext == ExtensionOfKind(kind))
            return kind;
    return 0;
}

void QntCardComm::StoreErrorCode(int32_t code) {
    errorCode_ = code;
    CommBase::StoreErrorCode(code);
}

void QntCardComm::StoreFileError() {
    // Copied first, because loading the text could change errno before strerror gets it.
    const int error = errno;
    StoreError((LoadText(kErrFile) + " " + std::strerror(error) + ".").c_str());
    SetErrorId(kErrFile);
    errorCode_ = kErrFile;
}

}  // namespace nerabell
