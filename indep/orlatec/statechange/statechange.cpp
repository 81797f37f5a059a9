#include "indep/orlatec/statechange/statechange.h"

#include <algorithm>
#include <vector>

#include "indep/except/pointer.h"

void VStateChangeServer::Notify(int state) {
    lastState_ = state;
    // A client may leave (or others may) while it is told, so the list is
    // walked on a copy and clients gone meanwhile are skipped.
    const std::vector<VStateChangeClientAbstract*> snapshot(clients_.begin(), clients_.end());
    for (VStateChangeClientAbstract* client : snapshot)
        if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
            client->OnStateChange(state);
}

void VStateChangeServer::Register(VStateChangeClientAbstract* client) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
        clients_.push_front(client);
}

void VStateChangeServer::Unregister(VStateChangeClientAbstract* client) { clients_.remove(client); }

VStateChangeClientAbstract::VStateChangeClientAbstract(VStateChangeServer* server) : server_(VXCheckPtr(server)) {
    server_->Register(this);
}

VStateChangeClientAbstract::~VStateChangeClientAbstract() { server_->Unregister(this); }
