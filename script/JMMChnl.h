// The script facade of the channel switches: value copies of the kit's switch sets (JMMChnl and
// its local and network kinds), taken field by field at the time of the call, and the manager.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/engine/Ref.h"

namespace zelto {
class MMChnl;
}

namespace jzelto {

class JMMChnl : public engine::Ref {
public:
    // Every switch 0, every text and the map empty, autoreleased; null when it cannot be allocated.
    static JMMChnl* create();
    // A copy of the kit's set, with or without its key/value map, of the kind matching the set
    // (JMMChnlLocal, JMMChnlNet, else JMMChnl), holding one reference that the caller owns.
    static JMMChnl* copyOf(const zelto::MMChnl& set, bool withValues);
    JMMChnl() = default;

    bool init() { return true; }
    int getMm() const { return mm; }
    int getTavo() const { return tavo; }
    int getMore() const { return more; }
    int getGift() const { return gift; }
    int getAudit() const { return audit; }
    std::string getHeadline() const { return headline; }
    std::string getBonus() const { return bonus; }
    std::string getActivity() const { return activity; }
    int getWxshare() const { return wxshare; }
    std::int64_t getTimestamp() const { return timestamp; }
    std::string getTimesegment() const { return timesegment; }
    std::string getGiftSequence() const { return giftSequence; }
    std::string getAdSequence() const { return adSequence; }
    int getGiftDelay() const { return giftDelay; }
    int getFreeBtn() const { return freeBtn; }
    int getFottery() const { return lottery; }
    int getWxpay() const { return wxpay; }
    int getAd() const { return ad; }
    std::string getM_mmchnl() const { return m_mmchnl; }
    const std::map<std::string, std::string>& getM_mmchnlValues() const { return m_mmchnlValues; }

    std::int32_t mm = 0;
    std::int32_t tavo = 0;
    std::int32_t more = 0;
    std::int32_t gift = 0;
    std::int32_t audit = 0;
    std::string headline;
    std::string bonus;
    std::string activity;
    std::int32_t wxshare = 0;
    std::int64_t timestamp = 0;
    std::string timesegment;
    std::string giftSequence;
    std::string adSequence;
    std::int32_t giftDelay = 0;
    std::int32_t freeBtn = 0;
    std::int32_t lottery = 0;
    std::int32_t wxpay = 0;
    std::int32_t ad = 0;
    std::string m_mmchnl;
    std::map<std::string, std::string> m_mmchnlValues;
};

class JMMChnlLocal : public JMMChnl {
public:
    // Stored under the preference "MMChnl"; read as the local set at the next start.
    static void saveMMChnlToFile(const std::string& text);
};

class JMMChnlNet : public JMMChnl {};

class JMMChnlManager {
public:
    using Listener = std::function<void(JMMChnl*)>;
    static void init();
    // New copies, autoreleased (released at the end of the frame unless native code keeps them).
    static JMMChnl* getMMChnl();             // the set in effect, with its map
    static JMMChnlLocal* getMMChnlLocal();   // without the map; null when there is no local set
    static JMMChnlNet* getMMChnlNet();       // without the map; null until the download finished
    // The listener gets a full copy of each set announced (already loaded ones at once), on the
    // main thread; the copy lives for the call unless native code keeps it.
    static void addMMChnlChangedListener(const Listener& listener);
};

}  // namespace jzelto
