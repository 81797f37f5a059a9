#pragma once
// The job XML reader: finds the job files (".stx", then ".kix") of a Pellion
// data file's folder, parses them with Xerces-C's SAX parser against the
// shipped DTD, and builds one entry per data file a job file mentions, with
// its site occupations and notes.
//
// Xerces-C must be initialised (XercesSession) before a reader is built.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include "classlib/base/ncexception.h"
#include "kestrova/xml/jobfiles.h"
#include "kestrova/xml/jobrecords.h"
#include "kestrova/xml/parsermemory.h"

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

// A SAX reader: owns its parser, which validates against a declared
// document type, reads no namespaces, goes on after a fatal error as far as
// it can, and reports elements and errors to the reader. The parser and its
// buffers serve every document the reader parses.
class XMLReaderBase : public xercesc::HandlerBase {
public:
    ~XMLReaderBase() override;
    XMLReaderBase(const XMLReaderBase&) = delete;
    XMLReaderBase& operator=(const XMLReaderBase&) = delete;

protected:
    XMLReaderBase();
    std::unique_ptr<ParserMemory> memory_;  // outlives the parser
    std::unique_ptr<xercesc::SAXParser> parser_;
};

class PellionXMLReader : public XMLReaderBase {
public:
    PellionXMLReader();
    ~PellionXMLReader() override;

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
    // The same for a job file given as its bytes.
    bool ParseText(std::string_view bytes);
    const std::vector<std::string>& Errors() const { return errors_; }

    // The parser's callbacks: records are built as their tags arrive; the
    // DTD is found in the search folders only, and no other entity is read.
    xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;
    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void characters(const XMLCh* text, XMLSize_t length) override;
    void endElement(const XMLCh* name) override;
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override;
    void fatalError(const xercesc::SAXParseException& e) override;

private:
    // Runs the parser (parse) and builds the entries of its records; a
    // document whose encoding name is not sound is refused unread.
    bool Parse(bool soundEncoding, const std::function<void()>& parse);

    bool loaded_ = false;
    std::string current_;
    std::unique_ptr<PellionXMLChronologicalElement> element_;  // the top-level record being read
    JobRecordList* records_ = nullptr;    // the complete records, while ParseFile runs
    std::vector<PellionReceiverFileInfo> entries_;
    std::vector<std::string> errors_;
};

}  // namespace kestrova
