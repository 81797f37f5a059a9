/*
 * Records a file document's open mode and resets it to 0, meaning not open, only once the base
 * class has closed.
 */
#include "platform/ui/filedoc.h"

namespace owl {

bool TFileDocument::Open(int mode, const char* path) {
    OpenMode = mode;
    if (path) return SetDocPath(path);
    return true;
}

bool TFileDocument::Close() {
    if (!TDocument::Close()) return false;
    OpenMode = 0;
    return true;
}

}  // namespace owl
