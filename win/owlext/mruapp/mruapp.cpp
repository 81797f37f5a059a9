/*
 * Turns a choice in the recent files menu into an opened document. Find takes the list's menu
 * commands before the base class sees them and answers the registered message too. Both ways end
 * in EvRecentFileSelected, which looks the path up by command number and asks the document manager
 * for a matching template.
 */
#include "win/owlext/mruapp/mruapp.h"

#include "platform/ui/docview.h"

VMRUApplication::VMRUApplication(const char* name, int32_t maxApplications, owl::TModule* module,
                                 const std::string& registryKey, unsigned firstCommand,
                                 const std::string& valuePrefix)
    : VApplication(name, maxApplications, module), TRecentFiles(registryKey, 5, firstCommand, valuePrefix) {}

owl::TMsgId VMRUApplication::MruFileMessage() {
    static const owl::TMsgId message = owl::RegisterWindowMessage("MRUFILEMESSAGE");
    return message;
}

bool VMRUApplication::Find(owl::TEventInfo& info) {
    // A command of the list becomes the list's message, as the menu sends it.
    if (info.Msg == owl::WM_COMMAND && IsRecentCommand(info.Id)) {
        // Static because info holds the handler's address after Find returns. The lambda captures
        // nothing and gets the application as h.
        static const owl::THandlerFn command = [](owl::TEventHandler& h, owl::TParam1 p1, owl::TParam2) {
            auto& app = dynamic_cast<VMRUApplication&>(h);
            return app.EvRecentFileSelected(owl::LoWord(p1), 0);
        };
        info.Object = this;
        info.Handler = &command;
        return true;
    }
    static const owl::TResponseTable table{
        owl::OnMessage(MruFileMessage(), &VMRUApplication::EvRecentFileSelected),
    };
    return table.Find(*this, info) || VApplication::Find(info);
}

owl::TResult VMRUApplication::EvRecentFileSelected(owl::TParam1 commandId, owl::TParam2) {
    std::string path;
    if (!GetMenuText(static_cast<unsigned>(commandId), path))
        return 0;
    owl::TDocManager* manager = GetDocManager();
    if (!manager)
        return 0;
    // Only the first 260 characters are matched against the templates; the document is created
    // with the whole path. Without a match nothing opens.
    if (owl::TDocTemplate* tpl = manager->MatchTemplate(path.substr(0, 260)))
        manager->CreateDoc(tpl, path, nullptr, 0);
    return 0;
}
