#pragma once
// A stream paired with the version of the file being read or written. The
// embedding file records the version in front of the data; the reader of that
// file hands it over here so that each block can refuse a version it does not
// know.

#include <cstdint>
#include <istream>
#include <ostream>

struct VStreamVersion {
    int16_t major = 0;
    int16_t minor = 0;

    friend bool operator==(const VStreamVersion&, const VStreamVersion&) = default;
};

class VVersionedIStream {
public:
    VVersionedIStream(std::istream& stream, const VStreamVersion& version)
        : stream_(&stream), version_(&version) {}
    std::istream& GetStream() const { return *stream_; }
    const VStreamVersion& GetVersion() const { return *version_; }
    void SetFail() { stream_->setstate(std::ios::badbit); }

private:
    std::istream* stream_;
    const VStreamVersion* version_;
};

class VVersionedOStream {
public:
    VVersionedOStream(std::ostream& stream, const VStreamVersion& version)
        : stream_(&stream), version_(&version) {}
    std::ostream& GetStream() const { return *stream_; }
    const VStreamVersion& GetVersion() const { return *version_; }

private:
    std::ostream* stream_;
    const VStreamVersion* version_;
};
