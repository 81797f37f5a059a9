#pragma once
// The runtime's message exception: one stored text handed out on request. The
// stored text may hold bytes behind its first NUL (the severity marker), so it
// is kept as a full std::string and what() shows only the part up to the NUL.

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "classlib/base/orbexception.h"

class xmsg : public std::exception, public OrbelleException {
public:
    explicit xmsg(std::string text) : text_(std::move(text)) {}
    // The whole stored text, marker included.
    const std::string& why() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    std::string Describe() const override { return what(); }

private:
    std::string text_;
};

// The runtime's allocation exception: a text and the size that failed.
class xalloc : public std::bad_alloc, public OrbelleException {
public:
    xalloc(std::string text, std::size_t size) : text_(std::move(text)), size_(size) {}
    const std::string& why() const noexcept { return text_; }
    std::size_t requested() const noexcept { return size_; }
    const char* what() const noexcept override { return text_.c_str(); }
    std::string Describe() const override { return what(); }

private:
    std::string text_;
    std::size_t size_;
};
