// The service kit's entry point and its link to the app's life: starts the kit's services in a
// fixed order, carries reward and jump requests to the game on the main thread, books the time
// spent in the foreground and tells the activity listeners, and holds the current game's name.
#pragma once
#include <functional>
#include <string>

namespace zelto {

class CoreManager {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using ActiveListener = std::function<void(int)>;

    // Ad statistics (and its start event), file utilities, identity, channel switches, update
    // check, in that order. No guard of its own against a second call.
    static void init();

    static void setRewardCallback(const TextCallback& fn);
    static void setJumpToCallback(const TextCallback& fn);
    // Hand the text to the reward / jump callback on the main thread; dropped when none is set
    // when the hop runs.
    static void giveReward(const std::string& text);
    static void jumpTo(const std::string& text);

    // Listeners stay for the life of the process; each runs with every setActive value.
    static void addActiveListener(const ActiveListener& fn);
    // 1: the app came to the foreground; any other value: it went to the background, and the
    // foreground seconds since the last 1 are added to the preference "gametimes". Then every
    // listener runs with the value (outside the manager's lock, so it may call back in).
    static void setActive(int state);

    // Takes seconds that a channel request delivered off "gametimes" (time booked meanwhile stays).
    static void takeGameTimes(int seconds);

    static void setGameName(const std::string& name);
    static std::string getGameName();   // empty until set

    // Books the foreground time (as setActive(0)) and tells the Java side that the app ends.
    static void onExit();

    // Read by the Android ad bridge; nothing in the kit sets it.
    static bool isSDK;
};

}  // namespace zelto
