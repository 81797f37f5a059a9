#pragma once
// The project's computation parameters and almanac, a child of the project
// document reached through its properties. Setting either marks the epoch
// document for recomputation and tells the project's views (100, 101).

#include <istream>
#include <memory>
#include <optional>
#include <ostream>

#include "indep/almanac/almanac/almanac.h"
#include "platform/ui/filedoc.h"
#include "win/apps/trelvun/project/params.h"

class VProjectHostAbstract;

// The program's view notifications.
enum : int {
    kViewAlmanacChanged = 100,
    kViewParametersChanged = 101,
    kViewQueryOpen = 103,
    kViewGeneralChanged = 104,
    kViewProjectionChanged = 105,
    kViewProjectPathChanged = 108,
    kViewTimeChanged = 109,
};

class VSkyvaneParametersDocument : public owl::TFileDocument {
public:
    enum {
        PrevProperty = NextProperty - 1,
        ClearSatelliteProperty,
        ComputationParametersProperty,
        SatelliteProperty,
        AlmanacProperty,
        NextParametersProperty,
    };
    // How the almanac pane names the almanac.
    enum class PaneMode { kClear, kCopy, kFile };

    VSkyvaneParametersDocument(owl::TDocument* parent, VProjectHostAbstract* host);
    ~VSkyvaneParametersDocument() override;

    int NumProperties() override { return NextParametersProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;
    bool SetProperty(int index, const void* src) override;
    bool Close() override;

    // The sections after the file header: "Almanac" (optional), "Computation".
    // A computation section of a version this program cannot read fails the
    // read; UnreadableComputationVersion then names the version.
    bool Read(std::istream& in);
    const std::optional<VStreamVersion>& UnreadableComputationVersion() const { return unreadableVersion_; }
    bool Write(std::ostream& out);

    // The record as a reader gets it: a span still empty becomes today.
    VSkyvaneParameters GetParameters();
    const VAlmanac* GetAlmanac() const { return almanac_.get(); }
    void ShowAlmanacPane(PaneMode mode);

private:
    void ApplyDefaultSpan();
    // Marks the project's epochs dirty and tells its views; false without a
    // project above.
    bool NotifyProject(int code, owl::TParam2 item);

    VProjectHostAbstract* host_;
    std::unique_ptr<VAlmanac> almanac_;
    VSkyvaneParameters parameters_ = vNewProjectParameters();
    std::optional<VStreamVersion> unreadableVersion_;
};

// Sends a view notification to the views of `doc` and of all its children.
void vNotifyDocumentTree(owl::TDocument& doc, int code, owl::TParam2 item);
// Asks the same views in turn; true at the first that answers yes.
bool vQueryDocumentTree(owl::TDocument& doc, int code, owl::TParam2 item);
