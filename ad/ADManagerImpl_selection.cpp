// Choosing the loaded item to show for a position: by placement priority and by the position's
// agent percentages (a sort order with showmodel 1, weights of a draw otherwise), and the order
// in which a failed banner is re-opened with other agents. Main thread.
#include <utility>

#include "ad/ADManagerImpl.h"
#include "core/Log.h"
#include "platform/random.h"

namespace zelto {
namespace ad {
namespace {

const char* kTag = "ADLog";

// A ready item with its agent's percentage, which serves as its weight in the draw.
struct Member {
    std::shared_ptr<ADSourceItem> item;
    int percent;
};

// A weighted draw over one group; a draw that reaches no member (or a group without weight,
// which makes no draw at all) gives the first member.
std::shared_ptr<ADSourceItem> drawFrom(const std::vector<Member>& group, int total, const ADPosition& position,
                                       const char* pickedFormat, const char* fallbackFormat) {
    // The group must not be empty, since the fallback takes its first member. For weights 20 and
    // 30 the total is 50: a draw of 35 passes 20 and stops at 50, which gives the second member.
    int sum = 0;
    if (total > 0) {
        const int r = platform::random::next() % total;
        for (const Member& m : group) {
            sum += m.percent;
            if (sum > r) {
                log2(kTag, pickedFormat, m.item->source ? m.item->source->agent.c_str() : "", position.type.c_str(),
                     position.name.c_str(), m.percent, total);
                return m.item;
            }
        }
    } else {
        // Without a draw, the sum is needed just for the log line below.
        for (const Member& m : group) sum += m.percent;
    }
    log2(kTag, fallbackFormat, total, sum);
    return group.front().item;
}

}  // namespace

// Picks among items that are loaded, unused and serve this position, and returns null when there
// are none. A priority of 1 is the best rank and anything below 1 means unranked, so ranked items
// go before unranked ones in both modes.
std::shared_ptr<ADSourceItem> ADManagerImpl::getReadyItem(ADPosition* position) {
    if (!position) return nullptr;
    // Copies, because showmodel 1 reorders them and the configuration's own lists must keep their
    // order.
    std::vector<std::string> agents = position->agents;
    std::vector<int> percents = position->agentPercents;
    log2(kTag, "getReadyItem   showmodel = %d   adPositionName = %s   agents size = %d ", position->showmodel,
         position->name.c_str(), static_cast<int>(agents.size()));
    std::shared_ptr<ADSourceItem> result;
    auto ready = [&](const std::string& agent) {
        return itemList.getSourceItemReady(agent, position->type, position->name);
    };

    if (position->showmodel == 1) {
        const size_t n = percents.size();
        // Sorts by falling percentage and moves the agents along: 10, 50, 30 for A, B, C becomes
        // B, C, A. Equal percentages swap on a draw of 51 to 99, so agents of the same weight take
        // turns in front.
        for (size_t i = 0; n > 1 && i + 1 < n; ++i) {
            for (size_t j = i; j < n; ++j) {
                bool swap = percents[i] < percents[j];
                if (!swap && percents[i] == percents[j]) swap = platform::random::next() % 100 >= 51;
                if (!swap) continue;
                std::swap(percents[i], percents[j]);
                // The lists may differ in length, so agents are swapped just where both indexes
                // exist.
                if (i < agents.size() && j < agents.size()) std::swap(agents[i], agents[j]);
            }
        }
        for (const std::string& agent : agents) {
            std::shared_ptr<ADSourceItem> item = ready(agent);
            if (!item) continue;
            // The first ready agent in sorted order wins unless a later one has a smaller positive
            // priority. Ready items with priorities 0, 2 and 1 give the one with 1; on a tie the
            // earlier one stays.
            if (!result) {
                result = item;
            } else if (item->priority() >= 1 && (result->priority() < 1 || item->priority() < result->priority())) {
                result = item;
            }
        }
    } else {
        std::vector<Member> prioGroup, plainGroup;
        int prioTotal = 0, plainTotal = 0;
        for (size_t i = 0; i < agents.size(); ++i) {
            std::shared_ptr<ADSourceItem> item = ready(agents[i]);
            if (!item) continue;
            // An agent without a percentage weighs 0: the draw cannot stop at it, though the
            // fallback can still return it as first member.
            const int percent = i < percents.size() ? percents[i] : 0;
            const int prio = item->priority();
            if (prio < 1) {
                plainGroup.push_back({item, percent});
                plainTotal += percent;
            } else if (prioGroup.empty() || prioGroup.front().item->priority() > prio) {
                prioGroup.assign(1, Member{item, percent});
                prioTotal = percent;
            } else if (prioGroup.front().item->priority() == prio) {
                prioGroup.push_back({item, percent});
                prioTotal += percent;
            }
        }
        // The unranked group gets its draw just when no ranked item is ready.
        if (!prioGroup.empty()) {
            result = drawFrom(prioGroup, prioTotal, *position,
                              "open by priority percent, agent = %s type = %s, positonname = %s pecent = %d  totalPercent = %d",
                              "open by priority percent\xEF\xBC\x8C percent is wrong and get the first item.  totalPercent = %d  tempAddP = %d ");
        } else if (!plainGroup.empty()) {
            result = drawFrom(plainGroup, plainTotal, *position,
                              "open by percent, agent = %s type = %s, positonname = %s pecent = %d  totalPercent = %d",
                              "open by percent\xEF\xBC\x8C percent is wrong and get the first item.  totalPercent = %d  tempAddP = %d");
        } else {
            log2(kTag, "NO READY AD");
        }
    }

    // Sets up what reOpenFailBanner needs: the current item and the order of agents to try after
    // it.
    if (position->name == "banner") {
        if (result) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                bannerItem = result;
            }
            // In the draw modes the order is drawn anew from all agents, ready or not, so its
            // front need not be the agent just chosen.
            mBannerAgents = position->showmodel == 1 ? agents
                                                     : randomListByPercent(position->agentPercents, position->agents);
        } else {
            mBannerAgents.clear();
        }
    }
    return result;
}

// Draws agents one by one without putting them back, heavier ones tending to come first. With A
// 50, B 30, C 20, a draw of 60 takes B, and the next draw is over the remaining 70. Agents with a
// percentage of 0 do not appear in the result.
std::vector<std::string> ADManagerImpl::randomListByPercent(std::vector<int> percents, std::vector<std::string> agents) {
    std::vector<std::string> out;
    int total = 0;
    for (int p : percents) total += p;
    while (total > 0) {
        const int r = platform::random::next() % total;
        int sum = 0;
        bool found = false;
        for (size_t i = 0; i < percents.size(); ++i) {
            sum += percents[i];
            if (sum <= r) continue;
            // A percentage without an agent gives no entry, but its weight is still removed below
            // so the total shrinks. Erasing the same index from both lists keeps them aligned.
            if (i < agents.size()) {
                out.push_back(agents[i]);
                agents.erase(agents.begin() + static_cast<std::ptrdiff_t>(i));
            }
            total -= percents[i];
            percents.erase(percents.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
            break;
        }
        if (!found) break;
    }
    return out;
}

// Finds an item to hand to a refused caller: the first listed agent's failed item, or else its
// loading one. The result may be null, and reportRefusal then puts an empty item in its place.
std::shared_ptr<ADSourceItem> ADManagerImpl::getOneADSourceItem(ADPosition* position) {
    if (!position || position->agents.empty()) return nullptr;
    const std::string& agent = position->agents.front();
    std::shared_ptr<ADSourceItem> item =
        itemList.getSourceItem(agent, position->type, position->name, ADSourceItem::STATUS_LOAD_FAIL);
    if (!item) item = itemList.getSourceItem(agent, position->type, position->name, ADSourceItem::STATUS_LOADING);
    return item;
}

}  // namespace ad
}  // namespace zelto
