#pragma once
// The job XML document: the whole chronology of a job's records, one element
// per record, in UTF-16LE with CR LF line ends and TAB indentation, valid
// against the conversion library's PellionJob.1.dtd. Every text taken from a
// record is escaped.

#include <string>
#include <string_view>

#include "gantrel/interfaces.h"

namespace gantrel {

// Where the document's characters go, piece by piece: nothing of the
// document is kept beyond the piece being written.
class XmlSink {
public:
    virtual ~XmlSink() = default;
    virtual HRESULT Write(std::u16string_view chars) = 0;
};

// A sink that keeps the whole document as text.
class TextSink final : public XmlSink {
public:
    HRESULT Write(std::u16string_view chars) override
    {
        text += chars;
        return S_OK;
    }
    std::u16string text;
};

// The document of an open job: the header, each record after the job record
// in sequence order, the trailer. A record that cannot be read ends the list
// (the document is still closed) and its failure is returned; a failed write
// is returned at once.
HRESULT WriteJobXml(IPellionJob* job, XmlSink& sink);

// The document of an open job as the file `fileName` (UTF-8 path), replaced
// atomically: on any failure the file is left as it was. E_INVALIDARG for a
// null job or an empty name.
HRESULT WriteJobXmlFile(IPellionJob* job, const char* fileName);

// One record's piece: its element for types 3 to 11, else a comment.
std::u16string RecordPiece(IPellionRecord* record);

// Text for element content or attribute values: & < > " and CR as
// references, in attributes also TAB and LF; characters XML cannot hold
// become U+FFFD.
std::u16string EscapeXml(std::u16string_view text, bool attribute = false);

}  // namespace gantrel
