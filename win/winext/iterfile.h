#pragma once
// Walks the list of names that a multiple-selection open dialog returns and
// yields each full path. The list is either a folder followed by names, or
// one full path; names are separated by blanks (the older dialog) or by NULs
// with an empty name at the end. Paths use '/' where Windows uses '\'.

#include <string>

class TMultiSelectFileNameIterator {
public:
    // list must not be null (assertion); it stays the caller's.
    TMultiSelectFileNameIterator(char* list, int nulSeparated);

    void Restart();
    // The full path of the current name; a finished walk is an assertion failure.
    const char* Current();
    // The current path, then moves to the next name.
    const char* Next();
    // Whether a name is left.
    operator int() const;

private:
    char Separator() const { return nulSeparated_ ? '\0' : ' '; }
    // One past the current name: its separator, or the end of the text.
    const char* EndOfName(const char* name) const;

    const char* list_;
    std::string path_;
    std::string folder_;
    const char* current_ = nullptr;
    int nulSeparated_;
};
