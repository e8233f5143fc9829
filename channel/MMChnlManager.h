// The process-wide owner of the channel switches: loads the local set, downloads a fresh one on a
// worker (unless the local set says "Debug" 1), and tells the listeners of each on the main thread.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "channel/MMChnl.h"

namespace zelto {

class MMChnlManager {
public:
    using Listener = std::function<void(MMChnl*)>;

    static MMChnlManager* getInstance();   // never null, never destroyed

    // Loads and starts once; every call also arms the one-minute "tj_cash" mark when not yet set.
    void init();
    void initLocal();
    void initNet();
    // Hands a call of every listener with the set to the main thread, in order of registration.
    void onMMChnlChanged(MMChnl* set);
    // Registers the listener and catches it up: the loaded local set, then the loaded network set.
    void addMMChnlChangedListener(const Listener& listener);
    // The downloaded set once loaded, else the local one (loaded on first need); never null.
    MMChnl* getMMChnl();
    // The two owners as they stand, read under the manager's lock (a Java thread may be creating
    // the local set at that moment); null when not made yet.
    std::shared_ptr<MMChnlLocal> getLocal();
    std::shared_ptr<MMChnlNet> getNet();

    bool inited = false;
    int debug = 0;
    std::shared_ptr<MMChnlLocal> local;
    std::shared_ptr<MMChnlNet> net;
    std::vector<Listener> listeners;

private:
    MMChnlManager() = default;
    // Creates and loads the local set when it is not loaded; *loadedNow tells whether a load ran.
    std::shared_ptr<MMChnlLocal> loadedLocal(bool* loadedNow);
    // Guards the two owners, the local load, debug and the listener list: a Java thread may need
    // the local set before init, and listeners are copied before they are called.
    std::mutex mutex_;
    bool localAnnounced_ = false;
};

}  // namespace zelto
