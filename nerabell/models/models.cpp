#include "nerabell/models/models.h"

#include <array>

#include "nerabell/corvale/device.h"
#include "nerabell/corvaleq/device.h"

namespace nerabell {

namespace {

// One line a row, in the rows' order.
corvale::CorvaleDevice g_corvale1(ModelRows()[0]);
corvale::CorvaleDevice g_corvale0(ModelRows()[1]);
corvaleq::CorvaleQDevice g_corvaleQ2(ModelRows()[2]);
corvaleq::CorvaleQDevice g_corvaleQ3(ModelRows()[3]);
corvaleq::CorvaleQDevice g_corvaleQ4(ModelRows()[4]);
corvaleq::CorvaleQDevice g_corvaleQ5(ModelRows()[5]);
corvaleq::CorvaleQDevice g_corvaleQ6(ModelRows()[6]);
// Built like the listed receivers, reached by no row of the table.
[[maybe_unused]] corvaleq::CorvaleQDevice g_tavarin61Q(corvaleq::CorvaleQDevice::kTavarin61Q);
[[maybe_unused]] corvaleq::CorvaleQDevice g_tavarin62(corvaleq::CorvaleQDevice::kTavarin62);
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

}  // namespace

std::span<Devices* const, kModelCount> ModelTable() { return g_table; }

}  // namespace nerabell
