#pragma once
// Helpers of the RINEX tests: header lines padded to their label column, and
// files written into a temporary folder with LF or CR LF line ends.

#include <fstream>
#include <string>
#include <vector>

#include "classlib/bufstr/ncstring.h"
#include "testsupport/realdata.h"

namespace rinextest {

// The 60 columns of a header line's fields, then its label.
inline std::string labelled(const std::string& fields, const std::string& label)
{
    std::string s = fields;
    s.resize(60, ' ');
    return s + label;
}

inline NCString writeLines(const testsupport::TempDir& dir, const std::string& name,
                           const std::vector<std::string>& lines, bool crlf = false)
{
    const auto p = dir / name;
    std::ofstream out(p, std::ios::binary);
    for (const std::string& l : lines)
        out << l << (crlf ? "\r\n" : "\n");
    return NCString(p.c_str());
}

}  // namespace rinextest
