/*
 * Turns a job XML file into entries of site occupations and notes, grouped by data file. Parse
 * runs the SAX parser, whose callbacks build one record at a time in element_ and move it to a
 * list when its element closes; only after a parse without errors are the records turned into
 * entries_. The lookups read those entries, and first parse current_ if it is set but not loaded.
 * The list of DTD folders is shared by all readers, and Xerces must be initialised, which
 * XercesSession does, before a parser is built.
 */
#include "kestrova/xml/jobreader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include "classlib/bufstr/nxstring.h"
#include "kestrova/xml/xmldecl.h"

namespace kestrova {

namespace fs = std::filesystem;
using namespace xercesc;

namespace {

std::string Utf8(const XMLCh* text, XMLSize_t length)
{
    if (!text || length == 0)
        return {};
    // Names, values and messages are mostly ASCII, which is its own UTF-8;
    // the transcoder is made afresh for every call. Either way the text
    // ends at a NUL.
    std::string ascii;
    ascii.reserve(length);
    for (XMLSize_t i = 0; i < length && text[i] != 0; ++i) {
        if (text[i] >= 0x80) {
            // At the first non-ASCII unit the whole text is transcoded from its start and what
            // ascii holds is dropped: "A" followed by U+00E9 gives the three bytes 41 C3 A9.
            TranscodeToStr t(text, length, "UTF-8");
            return reinterpret_cast<const char*>(t.str());
        }
        ascii.push_back(static_cast<char>(text[i]));
    }
    return ascii;
}

std::string Utf8(const XMLCh* text) { return text ? Utf8(text, XMLString::stringLen(text)) : std::string(); }

std::vector<std::string>& Folders()
{
    static std::vector<std::string> folders = [] {
        // The library's own folder, where its DTD is shipped.
        Dl_info info{};
        std::vector<std::string> f;
        // dladdr tells which loaded binary holds this function. If it fails, the list starts empty
        // and only folders from AddSearchDirectory are searched. The slash is needed because
        // resolveEntity joins folder and name as plain text.
        if (dladdr(reinterpret_cast<void*>(&FindPellionCompanionFiles), &info) && info.dli_fname)
            f.push_back(fs::absolute(info.dli_fname).parent_path().string() + "/");
        return f;
    }();
    return folders;
}

std::mutex gXercesMutex;
// Sessions may overlap: the step from 0 to 1 starts Xerces and the step from 1 to 0 ends it, so a
// parser must not outlive the last session.
int gXercesSessions = 0;

std::string Describe(const char* kind, const SAXParseException& e)
{
    return std::string(kind) + " at line " + std::to_string(e.getLineNumber()) + ", column " +
           std::to_string(e.getColumnNumber()) + ": " + Utf8(e.getMessage());
}

}  // namespace

XercesSession::XercesSession()
{
    std::lock_guard<std::mutex> lock(gXercesMutex);
    if (gXercesSessions++ == 0)
        XMLPlatformUtils::Initialize();
}

XercesSession::~XercesSession()
{
    std::lock_guard<std::mutex> lock(gXercesMutex);
    if (--gXercesSessions == 0)
        XMLPlatformUtils::Terminate();
}

void PellionReceiverFileInfo::AddNote(const NNote& note)
{
    // Looks for the first note strictly later than the new one, so notes of equal time keep the
    // order they were added in: with notes at 10, 20 and 30, a second 20 goes in just before 30.
    // This relies on the list being in time order already.
    auto later = std::find_if(notes.begin(), notes.end(),
                              [&](const NNote& n) { return note.Time() < n.Time(); });
    notes.insert(later, note);
}

// The parser allocates from memory_, so memory_ must be built before it and destroyed after it.
XMLReaderBase::XMLReaderBase()
    : memory_(std::make_unique<ParserMemory>()), parser_(std::make_unique<SAXParser>(nullptr, memory_.get()))
{
    // Val_Auto validates only a document that names a grammar. Parsing goes on after a fatal
    // error, so one file can leave several messages in errors_.
    parser_->setValidationScheme(SAXParser::Val_Auto);
    parser_->setDoNamespaces(false);
    parser_->setExitOnFirstFatalError(false);
    parser_->setDocumentHandler(this);
    parser_->setErrorHandler(this);
}

XMLReaderBase::~XMLReaderBase() = default;

PellionXMLReader::PellionXMLReader()
{
    parser_->setDisableDefaultEntityResolution(true);
    parser_->setLoadExternalDTD(true);
    parser_->setEntityResolver(this);
}

PellionXMLReader::~PellionXMLReader() = default;

InputSource* PellionXMLReader::resolveEntity(const XMLCh* const, const XMLCh* const systemId)
{
    // Only the file name of the system id counts: "../dtd/PellionJob.1.dtd" is looked for as
    // "PellionJob.1.dtd" in each folder in turn, and the first hit wins. Any other name ends the
    // parse through the throw below.
    const std::string name = fs::path(Utf8(systemId)).filename().string();
    if (name == "PellionJob.1.dtd")
        for (const std::string& folder : Folders()) {
            const std::string path = folder + name;
            std::error_code ec;
            if (fs::is_regular_file(path, ec)) {
                XMLCh* wide = XMLString::transcode(path.c_str());
                // The parser takes ownership of the returned source, which keeps its own copy of
                // the path, so wide can be released here.
                auto* source = new LocalFileInputSource(wide);
                XMLString::release(&wide);
                return source;
            }
        }
    throw XPellionXMLReader(XPellionXMLReader::kNoDtd);
}

void PellionXMLReader::startElement(const XMLCh* const name, AttributeList& attributes)
{
    const std::string n = Utf8(name);
    JobAttributes a;
    for (XMLSize_t i = 0; i < attributes.getLength(); ++i)
        a[Utf8(attributes.getName(i))] = Utf8(attributes.getValue(i));
    // With no record open, the name decides whether one starts, and elements Make gives nothing
    // for are passed over. While one is open, nested elements go to it.
    if (!element_) {
        element_ = PellionXMLChronologicalElement::Make(n);
        if (!element_)
            return;
    }
    element_->StartElement(n, a);
}

void PellionXMLReader::characters(const XMLCh* const text, const XMLSize_t length)
{
    if (element_)
        element_->Characters(Utf8(text, length));
}

void PellionXMLReader::endElement(const XMLCh* const name)
{
    if (!element_)
        return;
    const std::string n = Utf8(name);
    element_->EndElement(n);
    // The move leaves element_ null, so the next startElement can begin another record.
    if (n == element_->Name() && records_)
        records_->push_back(std::move(element_));
}

void PellionXMLReader::error(const SAXParseException& e) { errors_.push_back(Describe("error", e)); }

void PellionXMLReader::fatalError(const SAXParseException& e) { errors_.push_back(Describe("fatal error", e)); }

void PellionXMLReader::AddSearchDirectory(const std::string& folder)
{
    if (folder.empty())
        throw NXString(101, __FILE__, __LINE__, __DATE__, __TIME__);
    Folders().push_back(folder.back() == '/' ? folder : folder + "/");
}

std::vector<std::string> PellionXMLReader::SearchDirectories() { return Folders(); }

bool PellionXMLReader::ParseFile(const std::string& path)
{
    current_ = path;
    return Parse(XmlEncodingNameIsSound(path), [&] { parser_->parse(path.c_str()); });
}

bool PellionXMLReader::ParseText(std::string_view bytes)
{
    current_.clear();
    // The source does not adopt the buffer (false), so bytes must stay valid until the parse
    // returns.
    const MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "job file", false,
                                   memory_.get());
    return Parse(XmlEncodingNameOfTextIsSound(bytes), [&] { parser_->parse(source); });
}

bool PellionXMLReader::Parse(bool soundEncoding, const std::function<void()>& parse)
{
    // This becomes true even for a refused file, so that a lookup does not read it again; an
    // exception not caught below leaves it false.
    loaded_ = false;
    entries_.clear();
    errors_.clear();
    if (!soundEncoding) {
        errors_.push_back("the XML declaration names no valid encoding: the job file is damaged");
        loaded_ = true;
        return false;
    }
    JobRecordList records;
    {
        // A record left open by a damaged file is not carried into the next.
        element_.reset();
        records_ = &records;
        // records is a local, so the pointer to it must be cleared however the parse ends, even by
        // an exception that passes through.
        struct Detach {
            PellionXMLReader& r;
            ~Detach()
            {
                r.records_ = nullptr;
                r.element_.reset();
            }
        } detach{*this};
        try {
            parse();
        } catch (const XPellionXMLReader&) {
            errors_.push_back("the document type definition PellionJob.1.dtd is in none of the folders searched");
        } catch (const XMLException& e) {
            errors_.push_back(Utf8(e.getMessage()));
        } catch (const SAXException& e) {
            errors_.push_back(Utf8(e.getMessage()));
        }
    }
    loaded_ = true;
    // A job file that is not well-formed or breaks its DTD is refused whole:
    // occupations taken from half a file would put events in wrong places.
    if (!errors_.empty())
        return false;

    // The reference holds only until the next new entry, since push_back may move the elements.
    auto entryFor = [&](const std::string& file) -> PellionReceiverFileInfo& {
        for (auto& e : entries_)
            if (e.fileName == file)
                return e;
        entries_.push_back({file, {}, {}});
        return entries_.back();
    };
    // This waits until the parse is over because the Fill calls and MakeEntryNote are given the
    // whole list, including records that stand later in the file.
    for (const auto& r : records) {
        if (!r->IsCurrent())
            continue;
        if (auto* point = dynamic_cast<const PellionXMLPointObservationElement*>(r.get())) {
            PellionSiteObs site;
            std::string file;
            if (!point->FillSiteObs(records, site, file))
                continue;
            PellionReceiverFileInfo& entry = entryFor(file + ".PLQ");
            entry.siteObs.push_back(site);
            NNote note;
            if (point->MakeEntryNote(records, note))
                entry.AddNote(note);
        } else if (auto* note = dynamic_cast<const PellionXMLNoteElement*>(r.get())) {
            NNote n;
            std::string file;
            if (note->FillNote(records, n, file))
                entryFor(file + ".PLQ").AddNote(n);
        }
    }
    return true;
}

int PellionXMLReader::FindEntry(const std::string& dataFile)
{
    if (!loaded_ && !current_.empty())
        ParseFile(current_);
    // The job filter names data files in upper case ("SITE0101.PLQ"); the
    // downloaded files keep the receiver's case.
    const fs::path key = fs::path(dataFile).filename();
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    // Only the extension is compared without regard to case: "SITE0101.plq" finds the entry
    // "SITE0101.PLQ", but "site0101.plq" does not.
    for (size_t i = 0; i < entries_.size(); ++i) {
        const fs::path name(entries_[i].fileName);
        if (name.stem() == key.stem() && lower(name.extension()) == lower(key.extension()))
            return static_cast<int>(i);
    }
    return -1;
}

const std::vector<PellionSiteObs>& PellionXMLReader::GetSiteObsList(int index)
{
    if (!loaded_ && !current_.empty())
        ParseFile(current_);
    // This also catches the -1 of a failed FindEntry. The returned reference holds until the next
    // parse clears the entries.
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        throw XPellionXMLReader(XPellionXMLReader::kBadEntry);
    return entries_[static_cast<size_t>(index)].siteObs;
}

bool PellionXMLReader::FindFileInfo(const std::string& dataFile)
{
    if (FindEntry(dataFile) >= 0)
        return true;
    const fs::path folder = fs::path(dataFile).parent_path();
    for (const std::string& job : FindPellionCompanionFiles(folder.string())) {
        // The result can be ignored: a refused file leaves no entries, so the search below fails
        // and the next job file is tried. On success the reader stays on the job file that
        // matched.
        ParseFile((folder.empty() ? fs::path(job) : folder / job).string());
        if (FindEntry(dataFile) >= 0)
            return true;
    }
    return false;
}

}  // namespace kestrova
