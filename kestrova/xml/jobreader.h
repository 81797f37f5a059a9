#pragma once
// The job XML reader: finds the job files (".stx", then ".kix") of a Pellion
// data file's folder, parses them with Xerces-C's SAX parser against the
// shipped DTD, and builds one entry per data file a job file mentions, with
// its site occupations and notes.
//
// Xerces-C must be initialised (XercesSession) before a reader is built.

#include <memory>
#include <string>
#include <vector>

#include "classlib/base/ncexception.h"
#include "kestrova/xml/jobrecords.h"

namespace kestrova {

class XXMLReader : public NCException {
public:
    explicit XXMLReader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class XPellionXMLReader : public XXMLReader {
public:
    enum : int { kNoDtd = 1, kBadEntry = 3 };
    explicit XPellionXMLReader(int code) : XXMLReader(code) {}
};

// Keeps Xerces-C initialised while it lives; sessions may nest.
class XercesSession {
public:
    XercesSession();
    ~XercesSession();
    XercesSession(const XercesSession&) = delete;
    XercesSession& operator=(const XercesSession&) = delete;
};

// One data file of a job file.
struct PellionReceiverFileInfo {
    std::string fileName;  // FileName of the settings record and ".PLQ"
    std::vector<PellionSiteObs> siteObs;
    std::vector<NNote> notes;  // by time; equal times in the order added
    void AddNote(const NNote& note);
};

class PellionXMLReader {
public:
    PellionXMLReader();
    ~PellionXMLReader();

    // Folders searched for the DTD, shared by every reader; the library's
    // own folder comes first. An empty name is refused (NXString 101).
    static void AddSearchDirectory(const std::string& folder);
    static std::vector<std::string> SearchDirectories();

    bool FindFileInfo(const std::string& dataFile);
    int FindEntry(const std::string& dataFile);
    const std::vector<PellionSiteObs>& GetSiteObsList(int index);
    const std::vector<PellionReceiverFileInfo>& Entries() const { return entries_; }

    // Parses one job file into the entries. False (with `Errors()` saying
    // why) when the file could not be read to its end or broke its DTD; the
    // records that were complete and valid are used all the same.
    bool ParseFile(const std::string& path);
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    class Handler;
    bool loaded_ = false;
    std::string current_;
    std::vector<PellionReceiverFileInfo> entries_;
    std::vector<std::string> errors_;
};

// The bare names of the job files of a folder: every "*.stx", then every
// "*.kix" (extensions in any case), each group sorted by name.
std::vector<std::string> FindPellionCompanionFiles(const std::string& folder);

}  // namespace kestrova
