#include "nerabell/models/models.h"

#include <array>

#include "nerabell/dwq/cardmodels.h"

namespace nerabell {

namespace {

// One line a row, in the rows' order.
TableModel g_corvale1(ModelRows()[0]);
TableModel g_corvale0(ModelRows()[1]);
TableModel g_corvaleQ2(ModelRows()[2]);
TableModel g_corvaleQ3(ModelRows()[3]);
TableModel g_corvaleQ4(ModelRows()[4]);
TableModel g_corvaleQ5(ModelRows()[5]);
TableModel g_corvaleQ6(ModelRows()[6]);
TableModel g_pellion(ModelRows()[7]);
TableModel g_pellionHand(ModelRows()[8]);
TableModel g_hlq(ModelRows()[9]);
TableModel g_korB(ModelRows()[10]);
TableModel g_kor6F(ModelRows()[11]);
TableModel g_kor5F(ModelRows()[12]);
TableModel g_vandrel(ModelRows()[13]);

const std::array<Devices*, kModelCount> g_table = {
    &g_corvale1, &g_corvale0, &g_corvaleQ2, &g_corvaleQ3, &g_corvaleQ4, &g_corvaleQ5, &g_corvaleQ6,
    &g_pellion,  &g_pellionHand, &g_hlq, &g_korB, &g_kor6F, &g_kor5F, &g_vandrel,
};

// Built with the library, not in the table.
dwq::DWQ1Device g_dwq1;
dwq::DWQ2Device g_dwq2;

const std::array<Devices*, 2> g_unlisted = {&g_dwq1, &g_dwq2};

}  // namespace

std::span<Devices* const, kModelCount> ModelTable() { return g_table; }

std::span<Devices* const> UnlistedModels() { return g_unlisted; }

}  // namespace nerabell
