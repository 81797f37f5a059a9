/*
 * Drives the iterator over lists of file names, blank-separated or NUL-separated, and compares the
 * joined paths it yields. A helper collects one list's paths for a table of cases; a second test
 * steps an iterator by hand past its end, then restarts it.
 */
#include "win/winext/iterfile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indep/except/vxbase.h"

namespace {

std::vector<std::string> Walk(std::string list, int nulSeparated) {
    list.push_back('\0');  // the dialog's buffer ends with an extra NUL
    TMultiSelectFileNameIterator it(list.data(), nulSeparated);
    // The cap of ten turns an iterator that never ends into a failed comparison instead of a hang.
    std::vector<std::string> out;
    while (it && out.size() < 10) out.push_back(it.Next());
    return out;
}

using Paths = std::vector<std::string>;

TEST(MultiSelectIterator, YieldsEveryPath) {
    struct Case {
        // NUL-separated cases state their length, 18 being 5+1+5+1+5+1, because a bare literal
        // would stop at its first NUL.
        std::string list;
        int nul;
        Paths expected;
    } cases[] = {
        {"/data a.txt b.txt", 0, {"/data/a.txt", "/data/b.txt"}},
        {"/data/ a.txt", 0, {"/data/a.txt"}},
        {"/data/a.txt", 0, {"/data/a.txt"}},
        {std::string("/data\0a.txt\0b.txt\0", 18), 1, {"/data/a.txt", "/data/b.txt"}},
        {std::string("/data/a.txt\0", 12), 1, {"/data/a.txt"}},
        // Endless before: a trailing blank, and names after a path without folder.
        {"/data a.txt ", 0, {"/data/a.txt"}},
        {"x.txt y.txt", 0, {"x.txt"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Walk(c.list, c.nul), c.expected) << c.list;
}

TEST(MultiSelectIterator, RestartAndMisuse) {
    std::string list("/d a b");
    list.push_back('\0');
    TMultiSelectFileNameIterator it(list.data(), 0);
    EXPECT_STREQ(it.Current(), "/d/a");
    it.Next();
    it.Next();
    EXPECT_FALSE(it);
    EXPECT_THROW(it.Current(), VXAssert);
    it.Restart();
    EXPECT_STREQ(it.Next(), "/d/a");
    EXPECT_THROW(TMultiSelectFileNameIterator(nullptr, 0), VXInvalidPtr);
}

}  // namespace
