/*
 * Holds the fixed figures of each instrument model and answers a model's questions from its row.
 * Initialize sets up the base with the row's text and icon numbers, then applies its settings
 * word. A row with hasSettings false has neither capabilities nor a settings word, and both
 * getters answer E_NOTIMPL for it.
 */
#include "nerabell/objects/modeltable.h"

#include <array>

namespace nerabell {

namespace {

// The columns follow ModelRow, where the filter comes before the icon. The array size is fixed, so
// one row too many does not compile, while a missing one leaves a zeroed row at the end.
constexpr std::array<ModelRow, kModelCount> kRows = {{
    {"CorvaleDevice", 4502, 4503, 4830, 1, 0xA38, true, 0xB2A7F, 0x82A10},
    {"CorvaleDevice", 4512, 4513, 4835, 0, 0xA38, true, 0xB2A7F, 0x82A10},
    {"CorvaleQDevice", 4516, 4517, 4827, 0, 0xA3A, true, 0x1B3FF0, 0x82A10},
    {"CorvaleQDevice", 4508, 4509, 4830, 0, 0xA3A, true, 0x1B3FF0, 0x82A10},
    {"CorvaleQDevice", 4510, 4511, 4827, 1, 0xA3A, true, 0x1B3FF0, 0x82A10},
    {"CorvaleQDevice", 5032, 5033, 4827, 1, 0xA3A, true, 0x1B3FF0, 0x82A10},
    {"CorvaleQDevice", 4514, 4515, 4835, 0, 0xA3A, true, 0x1B3FF0, 0x82A10},
    {"PellionDevice", 4526, 4527, 4828, -1, 0xA72, true, 0xF2A70, 0x42A10},
    {"PellionHandDevice", 4528, 4529, 4829, -1, 0x810, false, 0, 0},
    {"HLQDevice", 4132, 4134, 4820, -1, 0xA38, true, 0xB2A7F, 0x82A10},
    {"KorBDevice", 115, 117, 4897, -1, 0x3230, true, 0x82A86, 0x82A10},
    {"Kor6FDevice", 4167, 117, 4896, -1, 0x3230, true, 0x82A92, 0x82A10},
    {"Kor5FDevice", 4168, 4170, 4895, -1, 0x3230, true, 0x82A92, 0x82A10},
    {"VandrelDevice", 3126, 3128, 4816, -1, 0x1830, true, 0x83FFF, 0x82A10},
}};

}  // namespace

std::span<const ModelRow, kModelCount> ModelRows() { return kRows; }

HRESULT TableModel::Initialize(os::HWND owner, LPCOLESTR parentPath) {
    HRESULT hr = InitModel(owner, parentPath, row_.nameId, row_.iconId, row_.filterId);
    // InitModel puts in the default settings, so the row's word must follow it.
    if (SUCCEEDED(hr) && row_.hasSettings)
        hr = SetCommSettings(static_cast<int32_t>(row_.defaultSettings));
    return hr;
}

HRESULT TableModel::GetFlags(int32_t* flags) {
    if (!flags)
        return E_INVALIDARG;
    *flags = row_.flags;
    return S_OK;
}

HRESULT TableModel::GetCommCapabilities(int32_t* capabilities) {
    // Tested before the pointer: a row without settings gives E_NOTIMPL even for null.
    if (!row_.hasSettings)
        return E_NOTIMPL;
    if (!capabilities)
        return E_INVALIDARG;
    *capabilities = static_cast<int32_t>(row_.capabilities);
    return S_OK;
}

HRESULT TableModel::GetCommSettings(int32_t* settings) {
    if (!row_.hasSettings)
        return E_NOTIMPL;
    return OldDevices::GetCommSettings(settings);
}

}  // namespace nerabell
