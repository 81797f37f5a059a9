#pragma once
// A minimal observer pattern: a server tells its registered clients about a
// new state, the client registered last first.

#include <list>

class VStateChangeClientAbstract;

class VStateChangeServer {
public:
    VStateChangeServer() = default;
    virtual ~VStateChangeServer() = default;
    VStateChangeServer(const VStateChangeServer&) = delete;
    VStateChangeServer& operator=(const VStateChangeServer&) = delete;

    // Stores the state and calls every registered client with it.
    virtual void Notify(int state);
    int GetLastState() const { return lastState_; }
    int GetClientCount() const { return static_cast<int>(clients_.size()); }

private:
    friend class VStateChangeClientAbstract;
    void Register(VStateChangeClientAbstract* client);
    void Unregister(VStateChangeClientAbstract* client);

    std::list<VStateChangeClientAbstract*> clients_;
    int lastState_ = 0;
};

// A client registers for its whole lifetime; its server must outlive it.
class VStateChangeClientAbstract {
public:
    explicit VStateChangeClientAbstract(VStateChangeServer* server);
    virtual ~VStateChangeClientAbstract();
    VStateChangeClientAbstract(const VStateChangeClientAbstract&) = delete;
    VStateChangeClientAbstract& operator=(const VStateChangeClientAbstract&) = delete;

    virtual void OnStateChange(int state) = 0;

private:
    VStateChangeServer* server_;
};
