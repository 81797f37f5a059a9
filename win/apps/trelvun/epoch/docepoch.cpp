/*
 * Keeps the list of computed epochs for a project and brings it up to date with as little work as
 * it can. ComputeEpoch wraps Compute and turns its exceptions into a warning and a false result.
 * Compute compares the project's site, almanac, parameters and span with those kept from the last
 * success, then builds the list anew, recomputes only the DOP, or moves still valid epochs into a
 * list for the new span. Iterators share ownership of the list, so it is replaced or copied, not
 * changed, while one may still hold it.
 */
#include "win/apps/trelvun/epoch/docepoch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "indep/almanac/almanac/almanac.h"
#include "indep/convert/anglcnvt.h"
#include "win/apps/trelvun/epoch/epochtexts.h"
#include "win/project/hlpprojc.h"

namespace {

constexpr uint8_t kGeneratorOrder = 7;
constexpr int64_t kTicksPerMinute = 6000;
constexpr int kEpochsPerReport = 11;

// One flag for the whole program: while one document computes, no other may start.
bool g_computing = false;

// Almanac equality including the GLONASS elements, which the almanac's own
// comparison leaves out: a new GLONASS almanac must not keep stale epochs.
bool boSameAlmanac(const VAlmanac& a, const VAlmanac& b) {
    // The general comparison comes first; the loop adds the fields it leaves out. They are
    // compared exactly, so the smallest difference counts as a new almanac.
    if (!(a == b)) return false;
    VOrbitRecord ra, rb;
    for (unsigned short slot = 38; slot <= 61; ++slot) {
        vAlmanacToOrbitRecord(*a.GetStruct(slot), ra);
        vAlmanacToOrbitRecord(*b.GetStruct(slot), rb);
        if (ra.glonassReferenceWeek != rb.glonassReferenceWeek ||
            ra.glonassReferenceTimeOfWeek != rb.glonassReferenceTimeOfWeek || ra.glonassSlot != rb.glonassSlot ||
            ra.glonassNumber != rb.glonassNumber || ra.frequencyChannel != rb.frequencyChannel ||
            ra.satelliteType != rb.satelliteType || ra.glonassHealth != rb.glonassHealth || ra.tLambda != rb.tLambda ||
            ra.lambda != rb.lambda || ra.deltaI != rb.deltaI || ra.epsilon != rb.epsilon || ra.omega != rb.omega ||
            ra.deltaT != rb.deltaT || ra.deltaTDot != rb.deltaTDot || ra.tau != rb.tau)
            return false;
    }
    return true;
}

bool sameSite(const VSitePosition& a, const VSitePosition& b) {
    return a.latitude == b.latitude && a.longitude == b.longitude && a.height == b.height;
}

// Midpoint of two sites, longitudes averaged the short way round.
VSitePosition midpoint(const VSitePosition& a, const VSitePosition& b) {
    return {(a.latitude + b.latitude) / 2, dMeanLongitude({a.longitude, b.longitude}), (a.height + b.height) / 2};
}

int64_t positiveRemainder(int64_t a, int64_t b) {
    // In C++ the remainder takes the sign of the dividend: -5 % 10 is -5, which becomes 5 here.
    // ChangeSpan relies on this when its overlap has turned empty.
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

}  // namespace

VComputingEpochs::VComputingEpochs() { g_computing = true; }
VComputingEpochs::~VComputingEpochs() { g_computing = false; }
bool VComputingEpochs::IsComputing() { return g_computing; }

// A project that does not override this returns null, so callers must be ready for it.
std::unique_ptr<VProjectionConversionHelper> VEpochProjectAbstract::GetDisplayProjection() const { return nullptr; }

VEpochDocument::VEpochDocument(VEpochProjectAbstract& project, VEpochUserInterfaceAbstract& userInterface)
    : project_(project),
      userInterface_(userInterface),
      epochs_(std::make_shared<VEpochList>()),
      generator_(std::make_unique<VEpochGenerator>(kGeneratorOrder)) {}

VEpochDocument::~VEpochDocument() = default;

// Names must match exactly, including case. A null or unknown name gives 0.
int VEpochDocument::FindProperty(const char* name) {
    if (name == nullptr) return 0;
    if (std::strcmp(name, "EpochIterator") == 0) return kEpochIteratorProperty;
    if (std::strcmp(name, "ComputeEpoch") == 0) return kComputeEpochProperty;
    return 0;
}

int VEpochDocument::PropertyFlags(int index) {
    return index == kEpochIteratorProperty || index == kComputeEpochProperty ? kDataProperty : 0;
}

const char* VEpochDocument::PropertyName(int index) {
    if (index == kEpochIteratorProperty) return "EpochIterator";
    if (index == kComputeEpochProperty) return "ComputeEpoch";
    return nullptr;
}

std::unique_ptr<VEpochIterator> VEpochDocument::CreateEpochIterator() {
    // After a failure the list is empty and the iterator has nothing to walk. Clearing the dirty
    // mark keeps the next call from repeating the failed computation and its warning.
    if (IsDirty() && !ComputeEpoch()) SetDirty(false);
    return std::make_unique<VEpochIterator>(epochs_);
}

bool VEpochDocument::Close() {
    DropEpochs();
    generator_->ClearPrimaryPositions();
    // Without a kept almanac the next Compute treats the site as changed and hands it to the
    // generator again.
    keptAlmanac_.reset();
    keptParameters_.reset();
    SetDirty(false);
    return true;
}

// Sets a new list instead of clearing the old one, which an iterator may still be walking.
void VEpochDocument::DropEpochs() { epochs_ = std::make_shared<VEpochList>(); }

// A view may still walk the current list: work on a copy of our own then.
void VEpochDocument::TakeOwnershipOfEpochs() {
    if (epochs_.use_count() == 1) return;
    auto copy = std::make_shared<VEpochList>();
    copy->reserve(epochs_->size());
    for (const auto& epoch : *epochs_) copy->push_back(std::make_unique<VEpoch>(*epoch));
    epochs_ = std::move(copy);
}

bool VEpochDocument::ComputeEpoch() {
    userInterface_.SetWaitCursor(true);
    std::string failure;
    bool show = true;
    try {
        Compute();
        FinishProgress();
        userInterface_.SetWaitCursor(false);
        return true;
    } catch (const std::bad_alloc&) {
        failure = lpszEpochText(kTextNotEnoughMemory);
    } catch (const VXComputationUserCancellation&) {
        show = false;
    } catch (const xmsg& e) {
        failure = sEpochComputationFailed(e.what());
    } catch (...) {
        failure = sEpochComputationFailed(" ");
    }
    FinishProgress();
    // A failure in the middle can leave the list with epochs already moved out of it, so nothing
    // of it is kept. The empty list makes the next Compute start from scratch.
    DropEpochs();
    generator_->ClearPrimaryPositions();
    userInterface_.SetWaitCursor(false);
    if (show) userInterface_.ShowWarning(failure);
    return false;
}

// With both a site and a control point selected, the epochs are computed for their midpoint, with
// the obstructions of both. With neither, a default VEpochSite is returned.
VEpochSite VEpochDocument::SelectSite() const {
    VEpochSite a, b;
    const bool haveA = project_.GetSelectedSite(a);
    const bool haveB = project_.GetSelectedControlPoint(b);
    if (haveA && haveB) {
        VEpochSite middle;
        middle.name = lpszEpochText(kTextMultiplePoints);
        middle.position = midpoint(a.position, b.position);
        middle.obstructions = a.obstructions;
        middle.obstructions.Append(b.obstructions);
        return middle;
    }
    if (haveA) return a;
    if (haveB) return b;
    return {};
}

void VEpochDocument::Compute() {
    // Tested before the guard is created: otherwise the guard's destructor would clear the flag of
    // the computation already running.
    if (VComputingEpochs::IsComputing()) vThrowAssert(__FILE__, __LINE__);
    VComputingEpochs computing;

    auto almanac = std::make_unique<VAlmanac>();
    if (!project_.GetAlmanac(*almanac)) throw VXNoAlmanacLoaded(lpszEpochText(kTextNoAlmanac));
    auto parameters = std::make_unique<VSkyvaneParameters>(project_.GetComputationParameters());
    // A step of zero would keep the loop in GenerateEpochs from advancing and make the remainders
    // below divide by zero.
    if (parameters->interval == 0) throw VXBase(lpszEpochText(kTextZeroInterval));

    Span span{llTicksOf(parameters->begin), llTicksOf(parameters->end)};
    // A begin and end given in reverse are accepted; everything below relies on begin <= end.
    if (span.end < span.begin) std::swap(span.begin, span.end);
    const int64_t step = parameters->interval * kTicksPerMinute;

    progress_ = userInterface_.CreateProgress(lpszEpochText(kTextComputing), span.end - span.begin);
    progressStarted_ = false;
    progressBegin_ = span.begin;

    const VEpochSite site = SelectSite();
    // The generator still holds the obstructions of the last computation here, so this comparison
    // has to come before SetObstructions.
    const bool siteChanged = !keptAlmanac_ || !sameSite(site.position, keptSite_) ||
                             !(site.obstructions == generator_->GetObstructions());
    if (siteChanged) {
        keptSite_ = site.position;
        generator_->SetSite(site.position);
        DropEpochs();
    }
    generator_->SetObstructions(site.obstructions);
    if (keptAlmanac_ && !boSameAlmanac(*keptAlmanac_, *almanac)) {
        generator_->ClearPrimaryPositions();
        DropEpochs();
    }
    generator_->SetDopAxis(project_.GetDopAxis());
    const GPSINTERVAL interval(tTicksToGPSTEMPS(span.begin), tTicksToGPSTEMPS(span.end));
    generator_->PreparePrimaryPositions(*almanac, interval);

    computedEpochs_ = 0;
    // The steps below change epochs in place or move them out of the list, which an iterator
    // sharing it would notice.
    TakeOwnershipOfEpochs();
    if (epochs_->empty()) {
        auto fresh = std::make_shared<VEpochList>();
        if (!GenerateEpochs(*almanac, *parameters, span, step, false, *fresh)) throw VXBase(" ");
        // The span's end gets an epoch of its own when the steps miss it: 0 to 25 minutes at an
        // interval of 10 gives 0, 10, 20 and 25.
        if ((span.end - span.begin) % step != 0 && !ComputeEpochAt(*almanac, *parameters, span.end, *fresh))
            throw VXBase(" ");
        epochs_ = std::move(fresh);
    } else {
        // A list that is not empty comes from an earlier successful Compute, so the kept
        // parameters and span are set.
        const VSkyvaneParameters& kept = *keptParameters_;
        const bool timeChanged =
            span.begin != keptSpan_.begin || span.end != keptSpan_.end || parameters->interval != kept.interval;
        const bool dopChanged = parameters->elevationMask != kept.elevationMask ||
                                !(parameters->satellites == kept.satellites) ||
                                (parameters->skipUnhealthy != 0) != (kept.skipUnhealthy != 0);
        const bool overlap = std::max(span.begin, keptSpan_.begin) <= std::min(span.end, keptSpan_.end);
        // Done before ChangeSpan, so that only kept epochs are recomputed; the ones ChangeSpan
        // adds get their DOP from the new parameters anyway. Without an overlap no epoch is kept
        // and the work is skipped.
        if (dopChanged && (!timeChanged || overlap)) RecomputeDOP(*almanac, *parameters, span, step);
        if (timeChanged && !ChangeSpan(*almanac, *parameters, span, step)) throw VXBase(" ");
    }

    // Stored only after everything has succeeded, so the kept values describe the epochs in the
    // list.
    keptAlmanac_ = std::move(almanac);
    keptParameters_ = std::move(parameters);
    keptSpan_ = span;
    SetDirty(false);
}

// Recomputes the DOP of the kept epochs that the new span keeps.
void VEpochDocument::RecomputeDOP(const VAlmanac& almanac, const VSkyvaneParameters& parameters, const Span& span,
                                  int64_t step) {
    for (auto& epoch : *epochs_) {
        const int64_t t = llTicksOf(epoch->GetTime());
        if (t < span.begin || t > span.end) continue;
        // Epochs off the new step grid are dropped by ChangeSpan, so their DOP is not worth
        // computing. The end is let through because it may lie off the grid when the span is
        // unchanged.
        if ((t - span.begin) % step != 0 && t != span.end) continue;
        generator_->ComputeDOP(epoch.get(), almanac, parameters);
    }
}

void VEpochDocument::FinishProgress() {
    if (progress_ && progressStarted_) progress_->End();
    progress_.reset();
}

void VEpochDocument::ReportProgress(int64_t t) {
    // The window opens with the first report, which comes at the 11th epoch of a GenerateEpochs
    // call, so a short computation shows none.
    if (!progressStarted_) {
        progressStarted_ = true;
        if (!progress_ || !progress_->Begin()) {
            // Without a window the computation goes on; the user is told once.
            progress_.reset();
            userInterface_.ShowWarning(lpszEpochText(kTextNoProgressWindow));
            return;
        }
    }
    if (!progress_) return;
    if (!progress_->Progress(t - progressBegin_)) throw VXComputationUserCancellation();
}

bool VEpochDocument::GenerateEpochs(const VAlmanac& almanac, const VSkyvaneParameters& parameters, const Span& span,
                                    int64_t step, bool reuse, VEpochList& target) {
    // Reuse moves epochs out of epochs_ while appending to the target, so the two must be
    // different lists.
    if (reuse && &target == epochs_.get()) vThrowAssert(__FILE__, __LINE__);
    const int64_t keptStep = keptParameters_ ? keptParameters_->interval * kTicksPerMinute : 0;
    int sinceReport = 0;
    for (int64_t t = span.begin; t <= span.end; t += step) {
        if (++sinceReport == kEpochsPerReport) {
            sinceReport = 0;
            ReportProgress(t);
        }
        if (reuse && keptParameters_ && t >= keptSpan_.begin && t <= keptSpan_.end) {
            const int64_t offset = t - keptSpan_.begin;
            const int64_t q = offset / keptStep;
            // The kept list holds one epoch per kept step from its begin, so the offset gives the
            // index: at a kept interval of 10 minutes, 30 minutes is index 3. An offset of 25 is
            // off that grid and is computed anew.
            if (offset % keptStep == 0 && q < static_cast<int64_t>(epochs_->size()) &&
                (*epochs_)[static_cast<size_t>(q)]) {
                target.push_back(std::move((*epochs_)[static_cast<size_t>(q)]));
                continue;
            }
        }
        if (!ComputeEpochAt(almanac, parameters, t, target)) return false;
    }
    return true;
}

bool VEpochDocument::ComputeEpochAt(const VAlmanac& almanac, const VSkyvaneParameters& parameters, int64_t t,
                                    VEpochList& target) {
    auto epoch = std::make_unique<VEpoch>();
    epoch->SetTime(tTicksToGPSTEMPS(t));
    if (!generator_->FillEpoch(epoch->GetTime(), almanac, epoch.get())) return false;
    // The DOP is computed from the epoch that FillEpoch has just filled, so the order matters. The
    // epoch joins the target only when both succeed.
    if (!generator_->ComputeDOP(epoch.get(), almanac, parameters)) return false;
    target.push_back(std::move(epoch));
    ++computedEpochs_;
    return true;
}

bool VEpochDocument::ChangeSpan(const VAlmanac& almanac, const VSkyvaneParameters& parameters, const Span& span,
                                int64_t step) {
    Span overlap{std::max(span.begin, keptSpan_.begin), std::min(span.end, keptSpan_.end)};
    auto target = std::make_shared<VEpochList>();
    bool haveOverlap = overlap.begin <= overlap.end;
    if (haveOverlap) {
        const int64_t r = positiveRemainder(overlap.begin - span.begin, step);
        // Moves the overlap's begin up to the new grid, which starts at span.begin: with step 10
        // and a new span from 0, an overlap from 12 to 35 begins at 20, and its end then comes
        // down to 30.
        if (r != 0) overlap.begin += step - r;
        // The begin may have passed the end. With step 10 an overlap of 12 to 15 has become 20 to
        // 15; the positive remainder 5 lowers the end to 10, so the overlap counts as empty. A
        // plain % would raise it to 20 and leave a false overlap.
        overlap.end -= positiveRemainder(overlap.end - overlap.begin, step);
        haveOverlap = overlap.begin <= overlap.end;
    }
    if (!haveOverlap) {
        epochs_->clear();
        if (!GenerateEpochs(almanac, parameters, span, step, false, *target)) return false;
    } else {
        // One tick less keeps overlap.begin out of this part, as the next call adds it.
        if (span.begin < overlap.begin &&
            !GenerateEpochs(almanac, parameters, {span.begin, overlap.begin - 1}, step, false, *target))
            return false;
        if (!GenerateEpochs(almanac, parameters, overlap, step, true, *target)) return false;
        // Now the first grid point after the overlap, where the remaining part starts.
        overlap.end += step;
        if (span.end >= overlap.end) {
            // What is still in the old list is no longer needed, so its memory is released before
            // more epochs are computed.
            epochs_->clear();
            if (!GenerateEpochs(almanac, parameters, {overlap.end, span.end}, step, false, *target)) return false;
        }
    }
    // An end off the grid is computed anew, even if the old list had an epoch at that time.
    if ((span.end - span.begin) % step != 0 && !ComputeEpochAt(almanac, parameters, span.end, *target)) return false;
    epochs_ = std::move(target);
    return true;
}
