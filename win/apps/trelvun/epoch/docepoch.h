#pragma once
// The document that holds a project's computed epochs and computes them on
// request, recomputing only what changed since the last computation: a new
// site or almanac rebuilds everything, a new mask, satellite set or health
// flag recomputes DOP only, a new span or step reuses every kept epoch that
// lies on the new grid inside the old span.

#include <cstdint>
#include <memory>
#include <string>

#include "indep/except/vxbase.h"
#include "win/apps/trelvun/epoch/epochhost.h"
#include "win/apps/trelvun/epoch/epochiter.h"
#include "win/apps/trelvun/epoch/genepoch.h"

class VAlmanac;

class VXNoAlmanacLoaded : public VXBase {
public:
    using VXBase::VXBase;
};

class VXComputationUserCancellation : public OrbelleException {
public:
    std::string Describe() const override { return "The computation was cancelled."; }
};

// Marks that an epoch computation runs; a second one started from inside the
// progress window's message loop is an assertion failure.
class VComputingEpochs {
public:
    VComputingEpochs();
    ~VComputingEpochs();
    VComputingEpochs(const VComputingEpochs&) = delete;
    VComputingEpochs& operator=(const VComputingEpochs&) = delete;
    static bool IsComputing();
};

class VEpochDocument {
public:
    // Property indexes after the document framework's own five.
    enum { kEpochIteratorProperty = 6, kComputeEpochProperty = 7, kPropertyCount = 7 };
    static constexpr int kDataProperty = 2;

    VEpochDocument(VEpochProjectAbstract& project, VEpochUserInterfaceAbstract& userInterface);
    ~VEpochDocument();

    // The document's own properties: index, flags and name (0, 0 and null
    // for anything else).
    static int FindProperty(const char* name);
    static int PropertyFlags(int index);
    static const char* PropertyName(int index);

    // "ComputeEpoch": true on success; a failure has been shown to the user.
    bool ComputeEpoch();
    // "EpochIterator": computes first when the document is dirty.
    std::unique_ptr<VEpochIterator> CreateEpochIterator();

    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }
    bool Close();

    int GetEpochCount() const { return static_cast<int>(epochs_->size()); }
    const VEpoch& GetEpoch(int index) const { return *(*epochs_)[static_cast<size_t>(index)]; }
    const VEpochGenerator& GetGenerator() const { return *generator_; }
    // The site of the kept epochs.
    const VSitePosition& GetSite() const { return keptSite_; }
    // Epochs computed (not reused) by the last computation.
    int GetComputedEpochCount() const { return computedEpochs_; }
    // The project's selected site now: the site, the control point, or
    // "Multiple Points" midway between both with the obstructions of both.
    VEpochSite SelectSite() const;
    VEpochUserInterfaceAbstract& GetUserInterface() const { return userInterface_; }

private:
    struct Span {
        int64_t begin = 0, end = 0;  // ticks since the GPS epoch
    };

    void Compute();
    void DropEpochs();
    void TakeOwnershipOfEpochs();
    void RecomputeDOP(const VAlmanac& almanac, const VSkyvaneParameters& parameters, const Span& span, int64_t step);
    bool GenerateEpochs(const VAlmanac& almanac, const VSkyvaneParameters& parameters, const Span& span,
                        int64_t step, bool reuse, VEpochList& target);
    bool ComputeEpochAt(const VAlmanac& almanac, const VSkyvaneParameters& parameters, int64_t t,
                        VEpochList& target);
    bool ChangeSpan(const VAlmanac& almanac, const VSkyvaneParameters& parameters, const Span& span, int64_t step);
    void ReportProgress(int64_t t);
    void FinishProgress();

    VEpochProjectAbstract& project_;
    VEpochUserInterfaceAbstract& userInterface_;
    std::shared_ptr<VEpochList> epochs_;
    std::unique_ptr<VEpochGenerator> generator_;
    Span keptSpan_;
    VSitePosition keptSite_;
    std::unique_ptr<VAlmanac> keptAlmanac_;
    std::unique_ptr<VSkyvaneParameters> keptParameters_;
    bool dirty_ = false;
    int computedEpochs_ = 0;

    // During a computation only.
    std::unique_ptr<VEpochProgressAbstract> progress_;
    bool progressStarted_ = false;
    int64_t progressBegin_ = 0;
};
