// Writes the world data file from the GSHHG coastlines and borders that
// GMT's coast module dumps: crude shorelines and lakes for the whole world,
// and per 30-degree tile the intermediate shorelines and the low-resolution
// political and administrative borders.
//
// usage: mkworld OUTPUT

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classlib/base/entryguard.h"
#include "indep/worldmap/gobfile.h"

using namespace worldmap;

namespace {

using Segment = std::vector<std::pair<double, double>>;  // (lon, lat)

// Runs GMT through the shell and turns its text output into segments. Error output is discarded,
// so a missing program shows up only as an empty result.
std::vector<Segment> Dump(const std::string& options) {
    const std::string command = "gmt coast -R-180/180/-90/90 " + options + " -M 2>/dev/null";
    // The pipe is closed by pclose on every return path; a null pipe is not closed.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<Segment> out;
    if (!pipe) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        // A line starting with '>' opens a new segment.
        if (line[0] == '>') {
            out.emplace_back();
            continue;
        }
        double lon = 0, lat = 0;
        if (std::sscanf(line, "%lf %lf", &lon, &lat) == 2) {
            // Points that come before any '>' line still get a segment of their own.
            if (out.empty()) out.emplace_back();
            out.back().emplace_back(lon, lat);
        }
    }
    return out;
}

// Takes longitude first, as GMT prints it, whereas GeodeticToWorld wants latitude first. A
// starting point gets connect 0 to break the line and kind 9 so that decimation keeps it.
GobPoint Point(double lon, double lat, bool starts) {
    double x, y, z;
    GeodeticToWorld(lat, lon, 0, x, y, z);
    GobPoint p;
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    p.z = static_cast<float>(z);
    p.connect = starts ? 0 : 1;
    p.kind = starts ? 9 : 0;
    return p;
}

// One model holds many separate lines, since a point with connect 0 begins a new one.
GobModel Polylines(const std::string& name, uint32_t colour) {
    GobModel m;
    m.typeCode = 0;
    m.name = name;
    m.lineColour = colour;
    m.pointColour = colour;
    m.flags = kDrawLines | kPolylineMode;
    return m;
}

void Append(GobModel& m, const Segment& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        m.points.push_back(Point(s[i].first, s[i].second, i == 0));
        // The end point is kept by decimation too, so pieces that meet at a tile edge still touch
        // after thinning.
        if (i + 1 == s.size()) m.points.back().kind = 9;
    }
}

// Latitude 45 gives floor(135 / 30) = 4. Latitude 90 would give 6 and longitude 180 would give 12,
// so the limits pull them back into the last row and column.
int TileRow(double lat) { return std::min(5, std::max(0, static_cast<int>(std::floor((lat + 90) / 30)))); }
int TileCol(double lon) { return std::min(11, std::max(0, static_cast<int>(std::floor((lon + 180) / 30)))); }

// Splits the segments at tile edges; pieces keyed by (row, column).
std::map<std::pair<int, int>, std::vector<Segment>> ByTile(const std::vector<Segment>& segments) {
    std::map<std::pair<int, int>, std::vector<Segment>> out;
    for (const auto& s : segments) {
        Segment piece;
        std::pair<int, int> tile{-1, -1};
        for (size_t i = 0; i < s.size(); ++i) {
            auto [lon, lat] = s[i];
            std::pair<int, int> here{TileRow(lat), TileCol(lon)};
            // The first point has no predecessor, so it only sets the current tile.
            if (i > 0 && here != tile) {
                auto [plon, plat] = s[i - 1];
                // Across the dateline the piece just ends; elsewhere both
                // pieces share the point where the line crosses the edge.
                if (std::fabs(lon - plon) < 180) {
                    double t = 0.5;
                    if (here.second != tile.second) {
                        // The shared edge is the western edge of the higher column. From longitude
                        // 25 to 35 the columns are 6 and 7, the edge is -180 + 210 = 30, and t is
                        // 0.5.
                        double edge = -180 + 30.0 * std::max(here.second, tile.second);
                        t = (edge - plon) / (lon - plon);
                    } else {
                        // Only the row changed, so the shared edge is the southern edge of the
                        // higher row.
                        double edge = -90 + 30.0 * std::max(here.first, tile.first);
                        t = (edge - plat) / (lat - plat);
                    }
                    std::pair<double, double> cross{plon + t * (lon - plon), plat + t * (lat - plat)};
                    piece.push_back(cross);
                    if (piece.size() > 1) out[tile].push_back(piece);
                    piece.assign(1, cross);
                } else {
                    // A single point makes no line and is dropped.
                    if (piece.size() > 1) out[tile].push_back(piece);
                    piece.clear();
                }
            }
            tile = here;
            piece.emplace_back(lon, lat);
        }
        // The loop stores a piece only when the tile changes, so the last one is stored here.
        if (piece.size() > 1) out[tile].push_back(piece);
    }
    return out;
}

// Builds the nesting that LoadTileType expects: an entry named after the tile, a container without
// points, and a first child group named after the type. Row 4 and column 6 give the name "N30E0".
void AddTiles(GobWriter& writer, int type, const std::vector<Segment>& segments, uint32_t colour) {
    for (const auto& [tile, pieces] : ByTile(segments)) {
        const std::string name = TileName(-90 + 30 * tile.first, -180 + 30 * tile.second);
        GobModel data = Polylines(name, colour);
        for (const auto& p : pieces) Append(data, p);
        GobModel container;
        container.typeCode = 1;
        container.name = name;
        container.children.push_back({TypeName(type), {std::move(data)}});
        writer.Add(type, name, std::move(container));
    }
}

}  // namespace

// Returns 2 for wrong usage, 1 when the data or the output fails, and 0 on success.
static int RunProgram(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: mkworld OUTPUT\n";
        return 2;
    }
    GobWriter writer;
    const auto crudeCoast = Dump("-Dc -W1");
    // Only this first dump is checked. An empty one later on gives a lakes model without points or
    // a type without tiles.
    if (crudeCoast.empty()) {
        std::cerr << "mkworld: GMT gave no coastlines; install gmt and gmt-gshhg-low (scripts/install-deps.sh)\n";
        return 1;
    }
    GobModel coast = Polylines("Coastlines", 0x00C0C0C0);
    for (const auto& s : crudeCoast) Append(coast, s);
    writer.Add(kRoughCoastlines, "Coastlines", std::move(coast));
    GobModel lakes = Polylines("Lakes", 0x00FF8040);
    for (const auto& s : Dump("-Dc -W2")) Append(lakes, s);
    writer.Add(kRoughLakes, "Lakes", std::move(lakes));
    // The empty model still gives the city type an entry in the index.
    GobModel cities;  // no city data comes with the coastlines
    cities.typeCode = 2;
    cities.name = "Cities";
    writer.Add(kRoughMajorCities, "Cities", std::move(cities));
    AddTiles(writer, kTiledCoastlines, Dump("-Di -W1"), 0x00E0E0E0);
    // Colours are 0x00BBGGRR. Borders in yellow: red is the plan view's
    // colour of selected points.
    AddTiles(writer, kTiledPolitical, Dump("-Dl -N1"), 0x0000FFFF);
    AddTiles(writer, kTiledAdministrative, Dump("-Dl -N2"), 0x00008080);
    std::string error;
    // OUTPUT is not touched before this step, so an earlier failure leaves an existing file as it
    // was.
    if (!writer.Write(argv[1], &error)) {
        std::cerr << "mkworld: " << error << "\n";
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    return entryguard::Main("mkworld", [&] { return RunProgram(argc, argv); });
}
