#pragma once
// A time-stamped note of the GNSS data model: a time and two texts whose
// meaning belongs to whoever fills the note.

#include "classlib/base/ngpstime.h"
#include "classlib/bufstr/ncstring.h"

class NNote {
public:
    NNote() = default;
    NNote(const NGPSTime& time, const char* first, const char* second)
        : time_(time), first_(first), second_(second)
    {
    }
    NNote(const NNote&) = default;
    NNote& operator=(const NNote&) = default;
    virtual ~NNote() = default;

    NGPSTime& Time() { return time_; }
    const NGPSTime& Time() const { return time_; }
    NCString& First() { return first_; }
    const NCString& First() const { return first_; }
    NCString& Second() { return second_; }
    const NCString& Second() const { return second_; }

private:
    NGPSTime time_;
    NCString first_;
    NCString second_;
};
