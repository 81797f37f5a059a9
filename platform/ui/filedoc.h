#pragma once
// A document kept in one file: the document's path names the file, and the
// open mode says whether the file may be written. Subclasses read and write
// the file themselves (atomically); this class keeps the mode.

#include "platform/ui/docview.h"

namespace owl {

// Open modes of a file document.
enum : int { ofRead = 0x0001, ofWrite = 0x0002, ofNoCreate = 0x0020, ofNoReplace = 0x0040 };

class TFileDocument : public TDocument {
public:
    explicit TFileDocument(TDocument* parent = nullptr) : TDocument(parent) {}

    // Records the mode and, when given, the path; the file itself is read by the subclass.
    bool Open(int mode, const char* path = nullptr) override;
    // Forgets the mode: the document is no longer open.
    bool Close() override;
    bool IsOpen() override { return OpenMode != 0; }

    int GetOpenMode() const { return OpenMode; }
    void SetOpenMode(int mode) { OpenMode = mode; }
    // Whether saves may write the file (a read-only file takes ofWrite away).
    bool IsWritable() const { return (OpenMode & ofWrite) != 0; }

private:
    int OpenMode = 0;
};

}  // namespace owl
