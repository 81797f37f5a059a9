#include "nerabell/models/models.h"

#include <array>

#include "nerabell/corvale/device.h"
#include "nerabell/corvaleq/device.h"
#include "nerabell/dwq/cardmodels.h"
#include "nerabell/hlq/hlqdevice.h"
#include "nerabell/pellion/device.h"
#include "nerabell/pellion/hand.h"
#include "nerabell/qnt/qntdevices.h"
#include "nerabell/tamsel/tamseldevice.h"
#include "nerabell/vmx/vmxmodels.h"
#include "nerabell/zbin/zbinmodels.h"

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
pellion::PellionDevice g_pellion(4526, 4527, 4828);
pellion::PellionHandDevice g_pellionHand(4528, 4529, 4829);
hlq::HLQDevice g_hlq;
KorBDevice g_korB;
Kor6FDevice g_kor6F;
Kor5FDevice g_kor5F;
VandrelDevice g_vandrel;

// Built with the library like the listed ones; the pane does not list them.
pellion::PellionDevice g_tavarin(4518, 4519, 4832);
pellion::PellionHandDevice g_tavarinHand(4524, 4525, 4833);

const std::array<Devices*, kModelCount> g_table = {
    &g_corvale1, &g_corvale0, &g_corvaleQ2, &g_corvaleQ3, &g_corvaleQ4, &g_corvaleQ5, &g_corvaleQ6,
    &g_pellion,  &g_pellionHand, &g_hlq, &g_korB, &g_kor6F, &g_kor5F, &g_vandrel,
};

// Built with the others, though the model table does not list them.
QNTVXDevice g_qntvx;
QNT2Device g_qnt2;
Kor100Device g_kor100;
VexmorVMXDevice g_vexmorVmx;
tamsel::TamselDevice g_tamsel;
dwq::DWQ1Device g_dwq1;
dwq::DWQ2Device g_dwq2;
zbin::VexmorZDevice g_vexmorZ;

const std::array<Devices*, kUnlistedModelCount> g_unlisted = {&g_qntvx,  &g_qnt2, &g_kor100, &g_vexmorVmx,
                                                              &g_tamsel, &g_dwq1, &g_dwq2,   &g_vexmorZ};

}  // namespace

std::span<Devices* const, kModelCount> ModelTable() { return g_table; }

std::span<Devices* const, kUnlistedModelCount> UnlistedModels() { return g_unlisted; }

}  // namespace nerabell
