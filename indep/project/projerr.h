#pragma once
// Failures of the projection engine and of its record files.

#include <cstdint>
#include <new>
#include <string>

#include "classlib/base/orbexception.h"

// The engine's failure: an integer code only; callers show their own texts.
//  1 out of memory while building, 2 formula initialiser refused, 3 inverse of
//  an automatic UTM before a zone was chosen, 4 any other build failure,
//  5 formula failure or floating-point fault, 6-11 record files (see the
//  converter builder), 13 local grid without base, 100-104 math-library errors.
class VXProjection : public OrbelleException {
public:
    explicit VXProjection(int32_t code) : code_(code) {}
    int32_t GetCode() const { return code_; }
    std::string Describe() const override {
        return "The coordinate conversion failed (projection error " + std::to_string(code_) + ").";
    }

private:
    int32_t code_;
};

// Runs a build step and maps its failures onto the engine's codes.
template <typename F>
auto mapBuildFailures(F&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const VXProjection&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw VXProjection(1);
    } catch (...) {
        throw VXProjection(4);
    }
}

// A record file whose header revision is not 2.x with x >= 1.
class VXInvalidHeaderRevision : public OrbelleException {
public:
    std::string Describe() const override { return Message(); }
    explicit VXInvalidHeaderRevision(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }
    std::string Message() const {
        return "The file " + path_ +
               " has a header revision this program cannot read (2.1 or a later 2.x is "
               "needed). Restore the file from the installation or a backup.";
    }

private:
    std::string path_;
};

// A record file that is missing, shorter than its header or of another kind.
class VXInvalidFile : public OrbelleException {
public:
    std::string Describe() const override { return Message(); }
    VXInvalidFile(std::string path, std::string kind) : path_(std::move(path)), kind_(std::move(kind)) {}
    const std::string& Path() const { return path_; }
    std::string Message() const {
        return "The file " + path_ + " is missing, damaged or not " + kind_ +
               ". Restore the file from the installation or a backup.";
    }

private:
    std::string path_;
    std::string kind_;
};
