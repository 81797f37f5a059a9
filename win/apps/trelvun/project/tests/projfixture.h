/*
 * Builds the bytes of project files in memory and opens documents on them. The builders stream the
 * program's own header and parameter types into strings, and ProjectFile joins the pieces in file
 * order: header, computation, projection, then whatever tail a test adds. A test puts such bytes
 * into the fixture's folder with Write and opens the returned path with OpenProject. What the
 * document reports meanwhile is found in the fixture's host.
 */
#pragma once
// Project files built piece by piece, and a project document over a
// temporary folder.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "indep/almanac/factory/fctalm.h"
#include "testsupport/fileoverride.h"
#include "testsupport/realdata.h"
#include "win/apps/trelvun/project/params.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/tests/recordinghost.h"

namespace projtest {

inline std::unique_ptr<VAlmanac> SampleAlmanac() {
    const std::string path = (testsupport::testdataRoot() / "sample" / "sample-gps.yuma").string();
    VAlmanacFactory factory(path.c_str(), kAlmanacCodeYuma, 2400);
    return factory.CreateAlmanac();
}

inline std::string Section(const char* name, int16_t major, int16_t minor, int32_t length) {
    std::ostringstream out;
    out << VProjectSectionHeader(name, major, minor, length);
    return out.str();
}

inline std::string Header(unsigned char major, unsigned char minor, unsigned char type = 22) {
    VFileHeader h(type);
    h.SetRevision(major, minor);
    std::ostringstream out;
    out << h;
    return out.str();
}

inline std::string ParametersRecord(const VSkyvaneParameters& p) {
    std::ostringstream out;
    VVersionedOStream v(out, kParametersStreamVersion);
    v << p;
    return out.str();
}

inline std::string Projection(const std::string& name12) {
    std::string bytes = Section("Projection", 1, 0, 12) + name12;
    // Pads the name with zero bytes to the 12 the section header announces: "UTM" gets nine. A
    // longer name is cut to its first 12.
    bytes.resize(bytes.size() + 12 - name12.size(), '\0');
    return bytes;
}

inline VSkyvaneParameters SomeParameters() {
    VSkyvaneParameters p = vNewProjectParameters();
    p.interval = 5;
    p.elevationMask = 10;
    // 360000 ticks make an hour, so the span runs from hour 100 to hour 112 of the week.
    p.begin = GPSTEMPS(2400, 100 * 360000);
    p.end = GPSTEMPS(2400, 112 * 360000);
    p.satellites.Remove(7);
    p.satellites.Remove(40);
    return p;
}

// A file of the given revision without an almanac.
inline std::string ProjectFile(unsigned char major, unsigned char minor, const std::string& tail = "") {
    return Header(major, minor) + Section("Computation", 1, 0, 26) + ParametersRecord(SomeParameters()) +
           Projection("UTM") + tail;
}

using testsupport::WithoutFileOverride;

class ProjectTest : public ::testing::Test {
protected:
    std::unique_ptr<VSkyvaneProjectDocument> MakeProject(const std::string& path = "") {
        auto doc = std::make_unique<VSkyvaneProjectDocument>(host, dir / "GLOBAL.DBF");
        if (!path.empty()) doc->SetDocPath(path);
        return doc;
    }
    // Null when the document does not initialise; it is destroyed here, and host.messages keeps
    // what it reported.
    std::unique_ptr<VSkyvaneProjectDocument> OpenProject(const std::string& path) {
        auto doc = MakeProject(path);
        if (!doc->InitDocument()) return nullptr;
        return doc;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned; binary mode keeps line-end bytes as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    testsupport::TempDir dir;
    RecordingHost host;
};

}  // namespace projtest
