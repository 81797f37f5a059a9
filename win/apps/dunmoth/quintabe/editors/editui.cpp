/*
 * Gives the editors one way to show messages, open help, supply their texts to a module and store
 * the receiver type.
 */
#include "win/apps/dunmoth/quintabe/editors/editui.h"

#include "indep/orlatec/singletn.h"
#include "indep/orlatec/srvdir.h"
#include "platform/ui/help.h"
#include "platform/ui/module.h"
#include "platform/ui/window.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/msgboxr.h"
#include "win/winext/regist.h"

int iEditorMessage(owl::TWindow* owner, unsigned textId, unsigned style, unsigned captionId, const std::string& arg) {
    const std::string text = sFillText(sEditorText(textId), {arg});
    // Caption number 0 means none was given and selects the program's name.
    const std::string caption = sEditorText(captionId ? captionId : kTextCaption);
    return iMessageBox(owner ? owner->GetHandle() : nullptr, text.c_str(), caption.c_str(), style, nullptr);
}

void vEditorHelp(owl::TWindow* owner, unsigned long context, bool secondWindow) {
    std::string file = std::string(VSingletonServerT<VDirectoryServer>()->GetProgramDirectory()) + "trelvun.hlp";
    // In WinHelp file names, the part after ">" names the window to open the topic in.
    if (secondWindow)
        file += ">second";
    owl::WinHelp(owner, file, owl::HELP_CONTEXT, context);
}

void vAddEditorStrings(owl::TModule& module) {
    std::string text;
    // Loading is tried first so that a text the module already has wins over the built-in one; the
    // loaded string itself is not used.
    for (const os::StringEntry& e : EditorStringEntries())
        if (!module.LoadString(e.id, text))
            module.AddString(e.id, e.text);
}

void vWriteConfigType(const os::RegistryStore& registry, int type) {
    PRegistryHelper(registry, "Software\\Travek\\Orbelle").SetDWord("ConfigType", type);
}
