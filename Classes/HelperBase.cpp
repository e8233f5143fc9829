/*
 * Chooses the object that stands for a game and lets it enter. ClassInfo records put themselves
 * into one shared map while statics are initialised; getHelperIns looks a name up there and calls
 * the stored creator. enterGame then works from the helper's virtual getters, so the game's values
 * must be set, or supplied by a subclass, before it is called.
 */
#include "Classes/HelperBase.h"

#include <algorithm>

#include "Classes/Logic.h"
#include "Classes/SceneManger.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Log.h"
#include "platform/script/ScriptHost.h"

namespace jzelto {

namespace {
// A null pointer rather than a map object: it is set before any constructor runs, so a record in
// another translation unit can register first and registry() makes the map on demand.
std::map<std::string, ClassInfo*>* g_registry = nullptr;
}

// The map keeps this pointer, so a record must live as long as the lookups do. The name is set
// before Register reads it as the key.
ClassInfo::ClassInfo(const std::string& className, HelperCreator creator)
    : m_className(className), m_objectConstructor(creator) {
    HelperBase::Register(this);
}

std::map<std::string, ClassInfo*>& HelperBase::registry() {
    if (!g_registry) g_registry = new std::map<std::string, ClassInfo*>;
    return *g_registry;
}

// The result is true even for a null record or a name already taken, so it says nothing about
// success.
bool HelperBase::Register(ClassInfo* info) {
    std::map<std::string, ClassInfo*>& r = registry();
    if (info) r.emplace(info->m_className, info);   // the first registration of a name wins
    return true;
}

HelperBase* HelperBase::getHelperIns(std::string flag) {
    const std::map<std::string, ClassInfo*>& r = registry();
    // The flag "abc" looks for "abcHelper".
    auto it = r.find(flag + "Helper");
    if (it == r.end()) return normalHelper::getInstance();
    // May be null: a record can lack a creator, and the base's CreateObject returns null.
    return it->second->m_objectConstructor ? it->second->m_objectConstructor() : nullptr;
}

// Static records: the base's and the generic class's. (Every record of a translation unit is
// constructed before any lookup, since lookups start from the application's launch.)
ClassInfo HelperBase::ms_classinfo("HelperBase", &HelperBase::CreateObject);
ClassInfo normalHelper::ms_classinfo("normalHelper", &normalHelper::CreateObject);

// Games without a class of their own share this one object, so its values are those set last.
normalHelper* normalHelper::getInstance() {
    static normalHelper instance;
    return &instance;
}

void HelperBase::enterGame() {
    const engine::Size size = getGameSize();
    const float ratio = size.height != 0 ? size.width / size.height : 0.0f;
    engine::log("enterGame cs %f", ratio);
    if (size.height == 0) {
        // A game without a height has no shape to turn the screen to.
        engine::log("enterGame: game %s has no height; design resolution left as it is", getGameFlag().c_str());
    } else {
        // 640 x 1136 gives about 0.56 and is portrait; a square gives exactly 1 and counts as
        // landscape.
        const bool portrait = ratio < 1;
        Tool::getInstance()->setOrientation(portrait);
        if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
            const engine::Size frame = view->getFrameSize();
            // Sorting the sides makes the result independent of how the frame lies now: 1136 x 640
            // becomes 640 x 1136 for a portrait game.
            const float shortSide = std::min(frame.width, frame.height);
            const float longSide = std::max(frame.width, frame.height);
            if (portrait)
                view->setFrameSize(shortSide, longSide);
            else
                view->setFrameSize(longSide, shortSide);
            view->setDesignResolutionSize(size.width, size.height,
                                          static_cast<engine::ResolutionPolicy>(getDesignResolution()));
        }
    }
    if (getGameType() == "js") {
        const std::string path = getGameName() + "/" + getBeganJs();
        engine::log("mainPath %s", path.c_str());
        if (auto* host = engine::script::ScriptHost::current()) {
            // Without a started host the script part is skipped silently. reLoadConfig.js runs
            // ahead of the game's own script.
            if (host->isStarted()) {
                host->runScript("script/reLoadConfig.js");
                host->runScript(path);
            }
        }
    }
}

void HelperBase::backMain() { SceneManger::getInstance()->backMain(); }

}  // namespace jzelto
