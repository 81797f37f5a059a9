#pragma once
// A read-only stream over bytes held elsewhere, which must outlive it: reads,
// seeks and tells as an istringstream over a copy of them would, without the
// copy.

#include <ios>
#include <istream>
#include <streambuf>
#include <string_view>

class VViewStreamBuf : public std::streambuf {
public:
    explicit VViewStreamBuf(std::string_view bytes) {
        // The get area is only read from.
        char* first = const_cast<char*>(bytes.data());
        setg(first, first, first + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        const off_type size = egptr() - eback();
        off_type base = 0;
        if (dir == std::ios_base::cur)
            base = gptr() - eback();
        else if (dir == std::ios_base::end)
            base = size;
        const off_type to = base + offset;
        if (!(which & std::ios_base::in) || to < 0 || to > size)
            return pos_type(off_type(-1));
        setg(eback(), eback() + to, egptr());
        return pos_type(to);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

class VViewIStream : public std::istream {
public:
    explicit VViewIStream(std::string_view bytes) : std::istream(nullptr), buffer_(bytes) { rdbuf(&buffer_); }

private:
    VViewStreamBuf buffer_;
};
