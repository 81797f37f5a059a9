#pragma once
// The binary file base of the 3-D library: a file stream that remembers its
// name and mode, owns the 128-byte header tagged "VavUzod", and raises the
// library's file codes. The header is handled here, not by the suite's common
// header: it differs in its end byte and tag.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

constexpr size_t kN3DHeaderSize = 128;
using N3DHeader = std::array<uint8_t, kN3DHeaderSize>;

class N3DFile : public std::fstream {
public:
    N3DFile();
    N3DFile(const std::filesystem::path& name, std::ios::openmode mode, uint32_t protection = 0644);
    ~N3DFile() override;

    void Open(const std::filesystem::path& name, std::ios::openmode mode, uint32_t protection = 0644);
    // Throws 19407 when the file does not exist; reads the header when there is one.
    void Reopen();
    // Throws 19404 when the file cannot be opened; writes no header.
    int32_t Create(const std::filesystem::path& name, std::ios::openmode mode, uint32_t protection = 0644);
    void Close();
    bool IsOpen() const { return is_open(); }
    static bool Exists(const std::filesystem::path& path);
    // False when the end of the file came during the read.
    bool Read(void* buffer, size_t size, size_t count);
    void Write(const void* buffer, size_t size, size_t count);
    // direction 0 from the start, 1 from here, 2 from the end; 19410 otherwise.
    void Seek(int32_t offset, int direction);
    // Returns 10 at a line feed, 0 when the stream failed.
    int SkipLine();
    bool IsValidHeader() const;
    static void InitHeader(N3DHeader& header);
    std::string GetTag() const;
    const N3DHeader& GetHeader() const { return header; }
    const std::filesystem::path& GetName() const { return fileName; }

private:
    std::filesystem::path fileName;
    std::ios::openmode mode{};
    uint32_t protection = 0644;
    N3DHeader header{};
};
