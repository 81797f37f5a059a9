#pragma once
// The state plane page without its window: the zones of the NAD27 or NAD83
// zone file in two sorted lists (numbers and names) that follow each other,
// and the definition made from the chosen zone. A zone is found again by its
// exact number or name, never by a prefix (zone 1 is not zone 10).

#include <string>
#include <vector>

#include "win/project/rules/pagerules.h"
#include "win/project/rules/prjtexts.h"

class VDatumManager;
class VProjectionDefManager;

class VStatePlanePageRules : public VProjectionPageRules {
public:
    VStatePlanePageRules(VPageHost* host, const VDatumManager& datums, const VProjectionDefManager& nad27,
                         const VProjectionDefManager& nad83, std::string nad27Path, std::string nad83Path,
                         VProjMessenger& messenger);

    void Setup() override;
    void SetDefinition(const VProjectionDef& def) override;
    void GetDefinition(VProjectionDef& def) const override;
    bool CanEdit(const VProjectionDef& def) override;
    bool DatumFilterOn() const override { return true; }
    int16_t DatumFilter() const override { return nad83_ ? 8 : 0; }
    std::optional<FieldError> CheckFields() const override;

    // A click on "State &Plane NAD83" (true) or "&State Plane NAD27" (false).
    void FillZones(bool nad83);
    bool Nad83() const { return nad83_; }
    const std::vector<std::string>& Numbers() const { return numbers_; }
    const std::vector<std::string>& Names() const { return names_; }
    int SelectedNumber() const { return number_; }
    int SelectedName() const { return name_; }
    void SelectNumber(int index);
    void SelectName(int index);

    // "0" before a zone code below 1000 that does not begin with "0".
    static std::string FormatZoneNumber(const std::string& code);

private:
    struct Zone {
        std::string number;  // formatted
        std::string name;
    };
    const VProjectionDefManager& Zones() const { return nad83_ ? nad83_zones_ : nad27_zones_; }
    const VProjectionDef* FindZone(const VProjectionDefManager& zones, const std::string& name) const;
    void UpdateNames();
    int IndexOf(const std::vector<std::string>& list, const std::string& text) const;

    const VDatumManager& datums_;
    const VProjectionDefManager& nad27_zones_;
    const VProjectionDefManager& nad83_zones_;
    std::string nad27Path_, nad83Path_;
    VProjMessenger& messenger_;
    bool nad83_ = true;
    std::vector<Zone> zones_;
    std::vector<std::string> numbers_, names_;
    int number_ = -1, name_ = -1;
};
