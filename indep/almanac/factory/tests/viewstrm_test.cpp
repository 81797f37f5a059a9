// The stream over bytes held in memory answers every read, seek and tell as
// an istringstream over a copy of the bytes does.

#include "indep/almanac/factory/viewstrm.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the stream answered to one step, and the state it was left in.
std::string Step(std::istream& in, const std::function<std::string(std::istream&)>& step) {
    // The step has to run before the flags are read. Calling it inside the concatenation below
    // would leave the order of evaluation open.
    const std::string answer = step(in);
    return answer + " good=" + std::to_string(in.good()) + " eof=" + std::to_string(in.eof()) +
           " fail=" + std::to_string(in.fail());
}

TEST(ViewStream, ReadsSeeksAndTellsAsAStringStream) {
    using S = std::istream;
    // The steps form one sequence: each starts from the position and the error flags the one
    // before left behind, so moving or removing a step changes what the later ones test. Failed
    // seeks are followed by a step that calls clear().
    const std::vector<std::function<std::string(S&)>> steps = {
        [](S& in) { return std::to_string(in.tellg()); },
        [](S& in) { return std::to_string(in.get()); },
        [](S& in) { return std::to_string(in.peek()); },
        [](S& in) {
            // The fifth byte stays zero and ends the string after a full read of four. On a short
            // read gcount tells how many bytes arrived.
            char buffer[5] = {};
            in.read(buffer, 4);
            return std::string(buffer) + "/" + std::to_string(in.gcount());
        },
        [](S& in) { return std::to_string(in.tellg()); },
        [](S& in) { in.unget(); return std::to_string(in.get()); },
        [](S& in) { in.seekg(-2, std::ios::cur); return std::to_string(in.tellg()); },
        [](S& in) { in.seekg(0, std::ios::end); return std::to_string(in.tellg()); },
        [](S& in) { return std::to_string(in.get()); },  // at the end
        [](S& in) { in.clear(); in.seekg(3); return std::to_string(in.get()); },
        [](S& in) { in.seekg(99); return std::to_string(in.tellg()); },  // beyond the end
        [](S& in) { in.clear(); in.seekg(-1, std::ios::beg); return std::to_string(in.tellg()); },
        [](S& in) { in.clear(); in.seekg(-3, std::ios::end); return std::to_string(in.get()); },
        [](S& in) {
            // Over the 20 bytes the step before has read the 'a' of "tail", so this returns "il"
            // and meets the end.
            std::string line;
            std::getline(in, line);
            return line;
        },
        [](S& in) {
            // The buffer is larger than each input, so the read runs into the end and gcount must
            // be 20, 2 and 0.
            char buffer[64] = {};
            in.clear();
            in.seekg(0);
            in.read(buffer, sizeof buffer);
            return std::to_string(in.gcount());
        },
    };
    // The explicit length 20 keeps the bytes after the embedded null, which would otherwise end
    // the literal. The two short inputs make the same seeks and reads fail at other steps.
    for (const std::string& bytes : {std::string("first\nsecond\n\0\xFF tail", 20), std::string("ab"), std::string()}) {
        VViewIStream view(bytes);
        std::istringstream copy(bytes, std::ios::in | std::ios::binary);
        for (size_t k = 0; k < steps.size(); ++k)
            EXPECT_EQ(Step(view, steps[k]), Step(copy, steps[k])) << "step " << k << " over " << bytes.size() << " bytes";
    }
}

}  // namespace
