#pragma once
// The user's projection definitions with their datums and ellipsoids loaded
// and linked, walked in file order; and the one rule by which the display
// helper and the coordinate entry page choose a definition from the setting.

#include <cstdint>
#include <memory>
#include <string>

#include "classlib/base/orbexception.h"
#include "indep/project/projconv.h"
#include "indep/project/projdef.h"
#include "indep/project/projlink.h"

// A projection list that could not be loaded; the text is the path of the
// file being read.
class VXIterProjection : public OrbelleException {
public:
    explicit VXIterProjection(std::string text) : text_(std::move(text)) {}
    const std::string& Text() const { return text_; }
    std::string Describe() const override { return text_; }

private:
    std::string text_;
};

class VProjectionListIterator {
public:
    // The running program's files.
    VProjectionListIterator();
    explicit VProjectionListIterator(const VProjectionFiles& files);
    ~VProjectionListIterator();

    explicit operator bool() const;
    const VProjectionDef& operator++(int);
    const VProjectionLinkManager& Links() const { return links_; }

private:
    std::unique_ptr<VEllipsoidManager> ellipsoids_;
    std::unique_ptr<VDatumManager> datums_;
    std::unique_ptr<VProjectionDefManager> definitions_;
    VProjectionLinkManager links_;
    std::size_t index_ = 0;
};
