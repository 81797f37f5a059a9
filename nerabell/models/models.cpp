#include "nerabell/models/models.h"

#include <array>

#include "nerabell/pellion/device.h"
#include "nerabell/pellion/hand.h"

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
pellion::PellionDevice g_pellion(4526, 4527, 4828);
pellion::PellionHandDevice g_pellionHand(4528, 4529, 4829);
TableModel g_hlq(ModelRows()[9]);
TableModel g_korB(ModelRows()[10]);
TableModel g_kor6F(ModelRows()[11]);
TableModel g_kor5F(ModelRows()[12]);
TableModel g_vandrel(ModelRows()[13]);

// Built with the library like the listed ones; the pane does not list them.
pellion::PellionDevice g_tavarin(4518, 4519, 4832);
pellion::PellionHandDevice g_tavarinHand(4524, 4525, 4833);

const std::array<Devices*, kModelCount> g_table = {
    &g_corvale1, &g_corvale0, &g_corvaleQ2, &g_corvaleQ3, &g_corvaleQ4, &g_corvaleQ5, &g_corvaleQ6,
    &g_pellion,  &g_pellionHand, &g_hlq, &g_korB, &g_kor6F, &g_kor5F, &g_vandrel,
};

}  // namespace

std::span<Devices* const, kModelCount> ModelTable() { return g_table; }

}  // namespace nerabell
