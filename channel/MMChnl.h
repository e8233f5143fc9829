// Channel switches: one flat set of named text values, chosen per distribution channel, that
// switch features on and off and carry page and service addresses. A set is read from an XML
// document whose "response" element holds one child per key; 21 keys are also kept as typed
// members, and "redpacket" is computed.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace zelto {

class MMChnl {
public:
    MMChnl() = default;
    virtual ~MMChnl() = default;
    MMChnl(const MMChnl&) = delete;
    MMChnl& operator=(const MMChnl&) = delete;

    // Parses a document into this set; true when it was accepted. A document that is not XML or
    // has no "response" leaves the values as they were; the text is kept in m_mmchnl either way.
    virtual bool initParam(const std::string& text);
    // Reads the children of the "response" node (a boost::property_tree::ptree*).
    virtual bool initWithElement(void* element);
    virtual bool genMMChnl() { return false; }
    virtual std::string getMMChnl() { return m_mmchnl; }

    // The key's value (owned by the set, valid until it is parsed again), or null when absent;
    // "redpacket" gives getRedPacket().
    const char* getValueForKey(const char* key) const;
    // "1" or "0": "cash" must be "1"; with "organicType" "1" also an organic installation.
    const char* getRedPacket() const;

    // Typed members, set only from a document that names them.
    std::int32_t mm = 1;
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
    std::int32_t giftDelay = -1;   // seconds; negative leaves the payment module's own delay
    std::int32_t freeBtn = 0;
    std::int32_t lottery = 0;
    std::int32_t wxpay = 0;
    std::int32_t wxred = 0;
    std::int32_t ad = 1;
    std::string apiGet;
    std::string apiResp;

    std::string m_mmchnl;                                  // last non-empty text handed to initParam
    std::map<std::string, std::string> m_mmchnlValues;     // every key of the last document that parsed
};

// The local set: the packaged "MMChnl.xml", then the stored copy of the last download.
class MMChnlLocal : public MMChnl {
public:
    bool genMMChnl() override;
    virtual bool isInited() { return inited; }
    // Stores the text under the preference "MMChnl" and flushes; it takes effect at the next start.
    static void saveMMChnlToFile(const std::string& text);

    bool inited = false;
};

// The downloaded set: an AES-encrypted GET of the configuration service with retries.
class MMChnlNet : public MMChnl {
public:
    // The download, on its worker: up to 20 GETs about 120 s apart; true when a document loaded.
    bool genMMChnl() override;
    // Set with release ordering once the set is complete; after that it is never written again.
    virtual bool isInited() { return inited.load(std::memory_order_acquire); }
    // Builds the request address (the parameter text encrypted), keeps it in url and returns it.
    std::string genUrl();

    std::atomic<bool> inited{false};
    std::string url;
    // The play time sent with url; taken off the stored "gametimes" once a reply arrives.
    long long sentGameTimes = 0;
};

}  // namespace zelto
