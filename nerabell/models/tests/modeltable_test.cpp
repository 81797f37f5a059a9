// The fourteen models of the device pane as the root lists them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nerabell/models/models.h"
#include "nerabell/objects/deviceroot.h"
#include "nerabell/objects/modeltable.h"
#include "nerabell/objects/testing/plainmodel.h"

using namespace nerabell;
using nerabell::testing::NameOf;
using nerabell::testing::PlainModel;

// Builds a directory root over the model table plus one extra object, then walks its children and
// compares each with its expected row. Reordering the table, or changing a name, flag, filter or
// capability figure, fails here.
TEST(ModelTable, RootListsTheFourteenModelsInOrderWithTheirFigures) {
    struct Expected {
        const char* name;
        int32_t flags;
        const char* filter;
        HRESULT capsResult;
        int32_t caps;
        int32_t settings;
    };
    // The rows stand in the table's order, as child i is compared with row i. Pellion Controller
    // is the one row that offers no communication figures, hence its E_NOTIMPL and zeros.
    const Expected rows[] = {
        {"Corvale", 0xA38, "Corvale Files (*.pdc)|*.pdc|All Files (*.*)|*.*|", S_OK, 0xB2A7F, 0x82A10},
        {"ZEZ3-AV", 0xA38, "VavUzod Files (*.pdc)|*.pdc|All Files (*.*)|*.*|", S_OK, 0xB2A7F, 0x82A10},
        {"Corvale Q", 0xA3A, "Corvale Q Files (*.pdc)|*.pdc|All Files (*.*)|*.*|", S_OK, 0x1B3FF0, 0x82A10},
        {"HalvorJ", 0xA3A, "HalvorJ Files (*.pdc)|*.pdc|All Files (*.*)|*.*|", S_OK, 0x1B3FF0, 0x82A10},
        {"HalvorK Series", 0xA3A, "HalvorK Series Files (*.pdc)|*.pdc|All Files (*.*)|*.*|", S_OK, 0x1B3FF0, 0x82A10},
        {"HalvorE Series", 0xA3A, "HalvorE Series Files (*.pdc)|*.pdc|All Files (*.*)|*.*|", S_OK, 0x1B3FF0, 0x82A10},
        {"ZID4-AR", 0xA3A, "VavUzod Files (*.pdc)|*.pdc|All Files (*.*)|*.*|", S_OK, 0x1B3FF0, 0x82A10},
        {"Pellion Receiver", 0xA72, "Pellion Receiver Files (*.plq)|*.plq|All Files (*.*)|*.*|", S_OK, 0xF2A70,
         0x42A10},
        {"Pellion Controller", 0x810,
         "Pellion Controller (*.sta, *.kin)|*.sta;*.kin;*.stx;*.kix|All Files (*.*)|*.*|", E_NOTIMPL, 0, 0},
        {"HLQ22-2300", 0xA38, "HLQ22-2300 Files (*.hlq)|*.hlq|All Files (*.*)|*.*|", S_OK, 0xB2A7F, 0x82A10},
        {"KORBII/KORE Total Station", 0x3230, "KOR Files (*.kzr)|*.kzr|All Files (*.*)|*.*|", S_OK, 0x82A86,
         0x82A10},
        {"KOR6F", 0x3230, "KOR Files (*.kzr)|*.kzr|All Files (*.*)|*.*|", S_OK, 0x82A92, 0x82A10},
        {"KOR5F/5W", 0x3230, "KOR Files (*.kzr)|*.kzr|All Files (*.*)|*.*|", S_OK, 0x82A92, 0x82A10},
        {"VANDREL Memory", 0x1830, "VMX Files (*.vmx)|*.vmx|LIB Files (*.lib)|*.lib|All Files (*.*)|*.*|", S_OK,
         0x83FFF, 0x82A10},
    };
    // Name and icon numbers are compared with ModelRows itself, not through the child objects, so
    // they use the same index as the rows above.
    const int32_t nameIds[] = {4502, 4512, 4516, 4508, 4510, 5032, 4514, 4526, 4528, 4132, 115, 4167, 4168, 3126};
    const int32_t icons[] = {4830, 4835, 4827, 4830, 4827, 4827, 4835, 4828, 4829, 4820, 4897, 4896, 4895, 4816};

    // Declared before the root and on the stack, so it is still alive when the root is released at
    // the end.
    PlainModel extra;
    auto* root = new DeviceDirectoryObject(ModelTable());
    ASSERT_EQ(root->Initialize(nullptr, extra.DirectoryFace(), nullptr), S_OK);
    // This reference is given back by the Release on the last line of the test.
    root->AddRef();
    extra.Initialize(nullptr, u"\\Other");

    std::vector<com::Ptr<ISystemInfo>> children = AllChildren(*root);
    // ASSERT and not EXPECT: the loop indexes the children, so a wrong count has to stop the test.
    // The one added is the extra object.
    ASSERT_EQ(children.size(), kModelCount + 1);
    for (size_t i = 0; i < kModelCount; ++i) {
        SCOPED_TRACE(rows[i].name);
        ISystemInfo* child = children[i].Get();
        EXPECT_EQ(NameOf(child), rows[i].name);
        EXPECT_EQ(ModelRows()[i].nameId, nameIds[i]);
        EXPECT_EQ(ModelRows()[i].iconId, icons[i]);
        com::Bstr path;
        child->GetPath(path.Out());
        // The root's path comes in front of the model's name, as in "\Devices\Corvale".
        EXPECT_EQ(path.Utf8(), std::string("\\Devices\\") + rows[i].name);
        int32_t flags = 0;
        child->GetFlags(&flags);
        EXPECT_EQ(flags, rows[i].flags);
        auto device = children[i].Query<IDeviceInfo>(IID_IDeviceInfo);
        ASSERT_TRUE(device);
        com::Bstr filter;
        EXPECT_EQ(device->GetFileFilter(filter.Out()), S_OK);
        EXPECT_EQ(filter.Utf8(), rows[i].filter);
        int32_t caps = 0, settings = 0;
        EXPECT_EQ(device->GetCommCapabilities(&caps), rows[i].capsResult);
        // caps starts at 0, so the row with E_NOTIMPL expects the figure still to be 0 after the
        // call.
        EXPECT_EQ(caps, rows[i].caps);
        // The null pointer is tried only on models that have figures; for the others the settings
        // call must answer E_NOTIMPL as well.
        if (rows[i].capsResult == S_OK) {
            EXPECT_EQ(device->GetCommCapabilities(nullptr), E_INVALIDARG);
            EXPECT_EQ(device->GetCommSettings(&settings), S_OK);
            EXPECT_EQ(settings, rows[i].settings);
        } else {
            EXPECT_EQ(device->GetCommSettings(&settings), E_NOTIMPL);
        }
        com::Bstr icon;
        EXPECT_EQ(child->GetIcon(icon.Out()), S_OK);
        EXPECT_FALSE(icon.Utf8().empty());
    }
    // The extra object must come after all the table's models. It is compared by identity, not by
    // name.
    EXPECT_TRUE(com::SameObject(children.back().Get(), extra.DirectoryFace()));
    // The variant flags of the classes that take one.
    const int32_t variants[] = {1, 0, 0, 0, 1, 1, 0};
    // Only the first seven rows, those of the Corvale and Corvale Q classes, are compared.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(ModelRows()[i].variant, variants[i]) << i;
    // The children's references are dropped before the root's own, so none of them outlives the
    // root.
    children.clear();
    root->Release();
}


// Starts the unlisted models directly, without a root. The first five are compared through a table
// and the last one separately; both index UnlistedModels, so its order matters here.
TEST(ModelTable, TheModelsOutsideTheTableAreBuiltWithTheirFigures) {
    struct Expected {
        const char* name;
        int32_t flags;
        int32_t caps;
        const char* filter;
    };
    const Expected rows[] = {
        {"QNTVX", 0xB78, 0x83FBF, "QNTVX Files (*.qnt)|*.qnt|All Files (*.*)|*.*|"},
        {"QNT2", 0xB78, 0x82A3F, "QNT2 Files (*.qn2)|*.qn2|All Files (*.*)|*.*|"},
        {"KOR Series 100", 0x1830, 0x83FFF, "VMX Files (*.vmx)|*.vmx|LIB Files (*.lib)|*.lib|All Files (*.*)|*.*|"},
        {"Vexmor/31 (VMX format)", 0x1830, 0x83FFF,
         "VMX Files (*.vmx)|*.vmx|LIB Files (*.lib)|*.lib|Transformation Files (*.XFM)|*.XFM|All Files (*.*)|*.*|"},
        {"Tamsel", 0x1830, 0x82A70,
         "RAW Files (*.raw)|*.raw|Feature Code Libraries (*.lib)|*.lib|Waypoint Lists (*.wpt)|*.wpt|"
         "Transformation Files (*.xfm)|*.xfm|All Files (*.*)|*.*|"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // The object belongs to the library, so the test neither releases nor deletes it.
        Devices* model = UnlistedModels()[i];
        // With no root to do it, the test passes the parent path itself. A failure stops the test,
        // as the checks below use the model's faces.
        ASSERT_EQ(model->Initialize(nullptr, u"\\Devices"), S_OK);
        EXPECT_EQ(NameOf(model->DirectoryFace()), rows[i].name);
        int32_t flags = 0, caps = 0;
        model->DirectoryFace()->GetFlags(&flags);
        EXPECT_EQ(flags, rows[i].flags);
        EXPECT_EQ(model->DeviceFace()->GetCommCapabilities(&caps), S_OK);
        EXPECT_EQ(caps, rows[i].caps);
        com::Bstr filter, icon;
        EXPECT_EQ(model->DeviceFace()->GetFileFilter(filter.Out()), S_OK);
        EXPECT_EQ(filter.Utf8(), rows[i].filter);
        EXPECT_EQ(model->DirectoryFace()->GetIcon(icon.Out()), S_OK);
        // The models are shared by the whole process, so each one started here is also ended here.
        EXPECT_EQ(model->Terminate(), S_OK);
    }

    // The Z-Bin collector comes last, after the card readers.
    Devices* zbin = UnlistedModels()[7];
    // Runs the same steps as the loop above on the model at index 7.
    ASSERT_EQ(zbin->Initialize(nullptr, u"\\Devices"), S_OK);
    EXPECT_EQ(NameOf(zbin->DirectoryFace()), "Vexmor/31 (Z-Bin format)");
    int32_t flags = 0, caps = 0;
    zbin->DirectoryFace()->GetFlags(&flags);
    EXPECT_EQ(flags, 0x1830);
    EXPECT_EQ(zbin->DeviceFace()->GetCommCapabilities(&caps), S_OK);
    EXPECT_EQ(caps, 0x83FFF);
    com::Bstr filter, icon;
    EXPECT_EQ(zbin->DeviceFace()->GetFileFilter(filter.Out()), S_OK);
    // The two literals join into one string, so the first must end with the bar that separates the
    // filters.
    EXPECT_EQ(filter.Utf8(), "VMX Files (*.vmx)|*.vmx|Feature Code Stack Files (*.fcs)|*.fcs|"
                             "Transformation Files (*.XFM)|*.XFM|All Files (*.*)|*.*|");
    EXPECT_EQ(zbin->DirectoryFace()->GetIcon(icon.Out()), S_OK);
    // Here the icon's text itself is compared, where the loop above only asks that the call
    // succeeds.
    EXPECT_EQ(icon.Utf8(), "pda");
    EXPECT_EQ(zbin->Terminate(), S_OK);
}
