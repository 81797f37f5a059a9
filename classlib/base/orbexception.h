#pragma once
// The common base of every exception class of the project, from the class
// library up to the windows (docs/errors.md). It keeps where the exception was
// raised, as __FILE__ and __LINE__ give it, with the path from the project
// root ("classlib/io/ncfile.cpp"), and says in one text what went wrong, so
// that a top-level handler can describe any exception without knowing its
// family.
//
// It is not derived from std::exception: families that are (xmsg, xalloc)
// add it beside their standard base, and a handler for std::exception stays
// unambiguous.

#include <string>

class OrbelleException {
public:
    virtual ~OrbelleException() = default;

    // What went wrong, in words a user can read, with the code and the source
    // where the family's text has them.
    virtual std::string Describe() const = 0;

    // "" and 0 where the raising code did not say.
    const std::string& SourceFile() const noexcept { return sourceFile_; }
    int SourceLine() const noexcept { return sourceLine_; }

    // A __FILE__ as the path from the project root: the build's compiler
    // option shortens most, and this takes off what a compiler cache or an
    // outside build folder leaves (the root itself, leading "../" and "./").
    // Every family records its source through it.
    static std::string SourcePathFromRoot(const char* path);

protected:
    OrbelleException() = default;
    OrbelleException(const char* sourceFile, int line) { SetSource(sourceFile, line); }
    OrbelleException(const OrbelleException&) = default;
    OrbelleException& operator=(const OrbelleException&) = default;
    void SetSource(const char* sourceFile, int line);

private:
    std::string sourceFile_;
    int sourceLine_ = 0;
};

// The text a top-level handler shows for the exception being handled; call it
// inside a catch block. The project's exceptions give Describe(), standard
// ones what(), anything else a fixed text.
std::string sDescribeCurrentException();
