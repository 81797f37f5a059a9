#pragma once
// The card utility dialog of the QNT receivers: format (115), card status
// (117), write protect (119) and write enable (120), shown on the prompt.
// QNT1UtilDlg and QNT2UtilDlg are the same dialog over either protocol.

#include <cstdint>

#include "nerabell/objects/commbasedlg.h"
#include "nerabell/qnt/qntcard.h"

namespace nerabell {

inline constexpr int32_t kQntFormat = 115;
inline constexpr int32_t kQntStatus = 117;
inline constexpr int32_t kQntProtect = 119;
inline constexpr int32_t kQntEnable = 120;

class QNTCardUtilDlg : public CommBaseDlg {
public:
    QNTCardUtilDlg(IPrompt* prompt, QntCardComm* comm, int32_t operation)
        : CommBaseDlg(prompt), comm_(comm), operation_(operation) {}
    void Start() override;
    // Performs the operation once; the run ends with 1, or 0 when it failed
    // (the failure has been shown).
    void Step() override;

private:
    void ShowStatus(const QntCardStatus& status);

    QntCardComm* comm_;
    int32_t operation_;
};

using QNT1UtilDlg = QNTCardUtilDlg;
using QNT2UtilDlg = QNTCardUtilDlg;

}  // namespace nerabell
