#pragma once
// The local-grid coordinate table without its window: one row per control
// point (name, reference coordinate in the display projection, local
// coordinate, residual), cell editing, sorting, the projections of the
// reference columns, Compute and the statistics under the table. An empty
// cell clears its coordinate (it never becomes a valid zero) and a text that
// is no number is refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "indep/project/hlpproj.h"
#include "indep/project/localgrd/lgrid.h"
#include "win/project/rules/prjtexts.h"

enum class VCellKind { None, Name, Number, Angle };

// The numbers under the table. The RMS is sqrt(S / (2n - 1)) with S the sum
// of the squared residuals of the n counted points (the program's own
// measure, not the standard error of a four-parameter fit).
struct VLocalGridStatistics {
    double rms = 0;
    int count = 0;
    bool valid = false;
};

// Text comparison that reads embedded numbers by value ("P2" < "P10",
// "9.5" < "10.25"); texts without digits compare as text.
int iCompareTextAndNumbers(const std::string& a, const std::string& b);

class VLocalGridTableRules {
public:
    static constexpr int kMaxPoints = 50;
    static constexpr int kColumns = 7;

    VLocalGridTableRules(VProjectionLinkManager& links, const VLocalGridParams& params, bool paramsSet,
                         VProjMessenger& messenger);

    int Count() const { return static_cast<int>(rows_.size()); }
    VLocalGridCoord& Point(int row) { return *rows_.at(static_cast<std::size_t>(row)); }
    const VLocalGridCoord& Point(int row) const { return *rows_.at(static_cast<std::size_t>(row)); }
    int Selected() const { return selected_; }
    void Select(int row) { selected_ = row; }
    std::string ColumnTitle(int column) const;
    std::string CellText(int row, int column) const;
    VCellKind CellKind(int column) const;
    bool GeographicDisplay() const { return geographicDisplay_; }

    int AddPoint(const VLocalGridCoord& point, int index = -1);
    // False at 50 rows, after telling the user.
    bool CanAddPoint();
    int FindPointByName(const std::string& name) const;
    bool PointNameExists(const std::string& name) const { return FindPointByName(name) >= 0; }

    bool NewPoint();
    void DeleteSelectedPoint();
    void ToggleEnabled();
    void SortByColumn(int column);

    // A cell's edited text; false (with a message) keeps the edit open.
    bool CommitName(int row, const std::string& text);
    bool CommitNumber(int row, int column, const std::string& text);
    void SetCellValue(int row, int column, double value);

    bool SetProjections(int16_t mappingId, int16_t displayId, double unitFactor, int16_t displayType);
    void SetParameters(const VLocalGridParams& params);
    const VLocalGridParams& GetParameters() const { return params_; }
    bool ParametersSet() const { return paramsSet_; }
    // True when the fit succeeded.
    bool ComputeParameters();
    // Before the dialog's OK: false keeps the dialog open.
    bool ConfirmParameters();
    bool IsModified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }
    double UnitFactor() const { return unitFactor_; }

    VLocalGridStatistics Statistics() const;
    // A cell the rules want the user to edit (row, column), once.
    std::optional<std::pair<int, int>> TakeEditRequest();

private:
    int Slot(int column) const;
    unsigned Mask(int column) const;
    void RecomputeRow(int row);

    VProjMessenger& messenger_;
    VCoordInfoProjHelper helper_;
    VLocalGridParams params_;
    bool paramsSet_;
    double unitFactor_ = 1.0;
    bool geographicDisplay_ = false;
    bool modified_ = false;
    std::vector<std::unique_ptr<VLocalGridCoord>> rows_;
    int selected_ = -1;
    int counter_ = 1;
    std::optional<std::pair<int, int>> editRequest_;
};

// The rows in display order, for the fit and the point file.
class VLocalGridIterTable : public VLocalGridIterAbstract {
public:
    explicit VLocalGridIterTable(const VLocalGridTableRules& table) : table_(table), count_(table.Count()) {}
    const VLocalGridCoord& operator++(int) override { return table_.Point(index_++); }
    operator int() const override { return index_ < count_; }
    void Restart() override { index_ = 0; }

private:
    const VLocalGridTableRules& table_;
    int count_;
    int index_ = 0;
};
