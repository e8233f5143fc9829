/*
 * Hands scripts copies of the kit's MMChnl sets, so they do not hold the kit's own objects. The
 * getters fetch a set from the manager, copy it with fill and autorelease the copy. The change
 * listener instead uses copyOf, which keeps the set's local or net type, and releases the copy
 * itself after the call.
 */
#include "script/JMMChnl.h"

#include <memory>
#include <new>

#include "channel/MMChnl.h"
#include "channel/MMChnlManager.h"

namespace jzelto {
namespace {

// Takes the result of a nothrow new directly, so a null copy is passed back as null. A field added
// to the set must be added here too, or scripts see its default.
template <class T>
T* fill(T* copy, const zelto::MMChnl& set, bool withValues) {
    if (!copy) return nullptr;
    copy->mm = set.mm;
    copy->tavo = set.tavo;
    copy->more = set.more;
    copy->gift = set.gift;
    copy->audit = set.audit;
    copy->headline = set.headline;
    copy->bonus = set.bonus;
    copy->activity = set.activity;
    copy->wxshare = set.wxshare;
    copy->timestamp = set.timestamp;
    copy->timesegment = set.timesegment;
    copy->giftSequence = set.giftSequence;
    copy->adSequence = set.adSequence;
    copy->giftDelay = set.giftDelay;
    copy->freeBtn = set.freeBtn;
    copy->lottery = set.lottery;
    copy->wxpay = set.wxpay;
    copy->ad = set.ad;
    copy->m_mmchnl = set.m_mmchnl;
    // m_mmchnlValues is copied for getMMChnl and the listener; the local and net getters leave it
    // out.
    if (withValues) copy->m_mmchnlValues = set.m_mmchnlValues;
    return copy;
}

template <class T>
T* autoreleased(T* copy) {
    if (copy) copy->autorelease();
    return copy;
}

zelto::MMChnlManager* manager() { return zelto::MMChnlManager::getInstance(); }

}  // namespace

JMMChnl* JMMChnl::create() { return autoreleased(new (std::nothrow) JMMChnl); }

// Tests the derived types first and falls back to the plain class. The result is not autoreleased:
// the caller owns one reference and must release it.
JMMChnl* JMMChnl::copyOf(const zelto::MMChnl& set, bool withValues) {
    if (dynamic_cast<const zelto::MMChnlLocal*>(&set)) return fill(new (std::nothrow) JMMChnlLocal, set, withValues);
    if (dynamic_cast<const zelto::MMChnlNet*>(&set)) return fill(new (std::nothrow) JMMChnlNet, set, withValues);
    return fill(new (std::nothrow) JMMChnl, set, withValues);
}

void JMMChnlLocal::saveMMChnlToFile(const std::string& text) { zelto::MMChnlLocal::saveMMChnlToFile(text); }

void JMMChnlManager::init() { manager()->init(); }

JMMChnl* JMMChnlManager::getMMChnl() {
    zelto::MMChnl* set = manager()->getMMChnl();
    // The copy is a plain JMMChnl even when the current set is a local or net one.
    return set ? autoreleased(fill(new (std::nothrow) JMMChnl, *set, true)) : nullptr;
}

JMMChnlLocal* JMMChnlManager::getMMChnlLocal() {
    // The shared pointer keeps the set alive while it is being copied.
    std::shared_ptr<zelto::MMChnlLocal> set = manager()->getLocal();
    return set ? autoreleased(fill(new (std::nothrow) JMMChnlLocal, *set, false)) : nullptr;
}

JMMChnlNet* JMMChnlManager::getMMChnlNet() {
    // The download's worker fills the set until it marks it complete; only then is it read.
    std::shared_ptr<zelto::MMChnlNet> set = manager()->getNet();
    if (!set || !set->isInited()) return nullptr;
    return autoreleased(fill(new (std::nothrow) JMMChnlNet, *set, false));
}

void JMMChnlManager::addMMChnlChangedListener(const Listener& listener) {
    auto script = std::make_shared<const Listener>(listener);
    manager()->addMMChnlChangedListener([script](zelto::MMChnl* set) {
        // With no callback or no set there is nothing to deliver, so no copy is made.
        if (!*script || !set) return;
        JMMChnl* copy = JMMChnl::copyOf(*set, true);
        (*script)(copy);
        if (copy) copy->release();   // gone unless native code kept it
    });
}

}  // namespace jzelto
