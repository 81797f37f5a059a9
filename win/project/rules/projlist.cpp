/*
 * Loads ellipsoids, datums and definitions, links them, and then hands out the definitions one at
 * a time. A caller tests the object before each postfix increment.
 */
#include "win/project/rules/projlist.h"

#include "indep/except/vxbase.h"
#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/hlpproj.h"

VProjectionListIterator::VProjectionListIterator() : VProjectionListIterator(ProgramProjectionFiles()) {}

VProjectionListIterator::VProjectionListIterator(const VProjectionFiles& files) {
    // Holds the path being loaded, so the handlers can name it; a failure while linking reports
    // the definitions file.
    std::string reading;
    try {
        reading = files.ellipsoids;
        ellipsoids_ = std::make_unique<VEllipsoidManager>(reading.c_str());
        reading = files.datums;
        datums_ = std::make_unique<VDatumManager>(reading.c_str(), 10001);
        reading = files.definitions;
        definitions_ = std::make_unique<VProjectionDefManager>(reading.c_str(), 10001);
        links_.ellipsoids = ellipsoids_.get();
        links_.datums = datums_.get();
        links_.definitions = definitions_.get();
        links_.BuildLinks();
    } catch (const std::bad_alloc&) {
        // Must come before the std::exception handler, which would otherwise report lack of memory
        // as a bad file.
        throw;
    } catch (const std::exception&) {
        throw VXIterProjection(reading);
    } catch (const OrbelleException&) {
        throw VXIterProjection(reading);
    }
}

VProjectionListIterator::~VProjectionListIterator() = default;

VProjectionListIterator::operator bool() const { return definitions_ && index_ < definitions_->Count(); }

// The definition belongs to this object's list, so the reference must not outlive it.
const VProjectionDef& VProjectionListIterator::operator++(int) {
    vAssert(static_cast<bool>(*this));
    return *definitions_->At(index_++);
}
