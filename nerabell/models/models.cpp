#include "nerabell/models/models.h"

#include <array>

#include "nerabell/hlq/hlqdevice.h"
#include "nerabell/qnt/qntdevices.h"
#include "nerabell/vmx/vmxmodels.h"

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
hlq::HLQDevice g_hlq;
KorBDevice g_korB;
Kor6FDevice g_kor6F;
Kor5FDevice g_kor5F;
VandrelDevice g_vandrel;

const std::array<Devices*, kModelCount> g_table = {
    &g_corvale1, &g_corvale0, &g_corvaleQ2, &g_corvaleQ3, &g_corvaleQ4, &g_corvaleQ5, &g_corvaleQ6,
    &g_pellion,  &g_pellionHand, &g_hlq, &g_korB, &g_kor6F, &g_kor5F, &g_vandrel,
};

// Built with the others, though the model table does not list them.
QNTVXDevice g_qntvx;
QNT2Device g_qnt2;
Kor100Device g_kor100;
VexmorVMXDevice g_vexmorVmx;

const std::array<Devices*, kUnlistedModelCount> g_unlisted = {&g_qntvx, &g_qnt2, &g_kor100, &g_vexmorVmx};

}  // namespace

std::span<Devices* const, kModelCount> ModelTable() { return g_table; }

std::span<Devices* const, kUnlistedModelCount> UnlistedModels() { return g_unlisted; }

}  // namespace nerabell
