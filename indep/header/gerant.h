#pragma once
// A file of the suite opened with its 128-byte header: read and checked when
// the file is opened for reading, written fresh when it is created.
//
// A file created anew (out without in, ate or app) is written to a temporary
// file beside the target and only replaces the target when Close succeeds, so
// a failed save leaves the old file in place.

#include <fstream>
#include <string>

#include "indep/header/header.h"

class TGerantFichierGps : public std::fstream {
public:
    // Open-mode bits of the callers.
    enum : int { kIn = 0x01, kOut = 0x02, kAte = 0x04, kApp = 0x08, kTrunc = 0x10, kBinary = 0x80 };

    TGerantFichierGps(short expectedType, const char* path, int mode, bool keepAppend);
    ~TGerantFichierGps() override;
    TGerantFichierGps(const TGerantFichierGps&) = delete;
    TGerantFichierGps& operator=(const TGerantFichierGps&) = delete;

    // The stream is good and the header is valid for the expected type.
    bool IsValid() const;
    // Positions at the first record (offset 128) for reading or writing.
    virtual bool SeekFirstRecord();
    bool SeekEnd();
    // Flushes and closes; a new file then replaces the target. False when
    // anything failed, the target being left as it was.
    bool Close();

    int GetMode() const { return mode_; }
    const std::string& GetPath() const { return path_; }
    const VFileHeader& GetHeader() const { return header_; }

private:
    bool Seek(bool toEnd);

    int mode_;
    std::string path_;
    VFileHeader header_;
    short expectedType_;
    std::string tempPath_;  // set while a new file is being written
};

// The mode actually used for a requested mode (binary always; see the class).
int iGerantOpenMode(int mode, bool keepAppend);
