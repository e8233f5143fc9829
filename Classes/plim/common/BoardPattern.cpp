/*
 * Turns the first list of a pattern file into a vector of exactly the requested size, zero-filled
 * where the list runs short.
 */
#include "Classes/plim/common/BoardPattern.h"

#include "Classes/minigame/kt.h"
#include "platform/engine/Log.h"

namespace boardkit {

std::vector<int> readPattern(const std::string& file, int cells) {
    // A zero or negative count gives an empty vector instead of converting to a huge size.
    std::vector<int> out(cells > 0 ? static_cast<std::size_t>(cells) : 0, 0);
    const auto lists = kt::getDataFromReset(file);
    const auto first = lists.find(1);
    const std::size_t have = first == lists.end() ? 0 : first->second.size();
    if (have < out.size())
        engine::log("boardkit: %s holds %zu of %zu guide cells; the rest stay empty", file.c_str(), have, out.size());
    for (std::size_t k = 0; k < out.size() && k < have; ++k) out[k] = first->second[k];
    return out;
}

}  // namespace boardkit
