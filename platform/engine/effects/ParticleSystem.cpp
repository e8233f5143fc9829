/*
 * Turns a particle plist into a node that only keeps time: the plist supplies duration, life and
 * colours, and update() adds up frame time to decide when emission ends and when the last particle
 * would be gone. Parsed plists are shared between nodes through a static cache behind a mutex. A
 * system goes from active to stopped to finished, and stoppedAt_ links the last two steps because
 * the finish is counted from it.
 */
#include "platform/engine/effects/ParticleSystem.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/numbers.h"

namespace engine {

namespace {
float num(const ValueMap& m, const char* key, float def = 0) {
    auto it = m.find(key);
    return it == m.end() ? def : it->second.asFloat();
}

// The particle files read so far, by full path and size: games start the same burst on every
// pop, and reading and parsing its file each time cost more than the rest of the pop's effects.
// A file whose size changed is read again.
struct ReadPlist {
    long long size = -1;
    std::shared_ptr<const ValueMap> map;
};

std::shared_ptr<const ValueMap> particleFile(const std::string& plist) {
    static std::mutex mutex;
    static std::map<std::string, ReadPlist> files;
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(plist);
    // A name that resolves to no path gets size -1, which skips both the lookup and the store, so
    // it is read anew on each call.
    const long long size = full.empty() ? -1 : fu->getFileSize(plist);
    if (size >= 0) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = files.find(full);
        if (it != files.end() && it->second.size == size) return it->second.map;
    }
    // Read outside the lock, so two threads may parse the same file at once. The later store wins,
    // and the other result lives on through its shared pointer.
    auto m = std::make_shared<const ValueMap>(fu->getValueMapFromFile(plist));
    if (size >= 0 && !m->empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        files[full] = ReadPlist{size, m};
    }
    return m;
}
}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plist) {
    return initAutoreleased(new ParticleSystem(), [&](ParticleSystem* p) { return p->initWithFile(plist); });
}

bool ParticleSystem::initWithFile(const std::string& plist) {
    if (!Node::init()) return false;
    // Holding the shared pointer keeps the map alive while m refers to it, even if another thread
    // replaces the cache entry.
    const std::shared_ptr<const ValueMap> read = particleFile(plist);
    const ValueMap& m = *read;
    // A particle file names at least its lifespan or its particle count.
    if (m.empty() || (!m.count("particleLifespan") && !m.count("maxParticles") && !m.count("duration"))) {
        log("particle: \"%s\": %s", plist.c_str(),
            FileUtils::getInstance()->isFileExist(plist) ? "not a particle plist" : "missing");
        return false;
    }
    file_ = plist;
    duration_ = num(m, "duration", DURATION_INFINITY);
    life_ = num(m, "particleLifespan");
    lifeVar_ = num(m, "particleLifespanVariance");
    maxParticles_ = static_cast<int>(num(m, "maxParticles"));
    startColor_ = Color4F(num(m, "startColorRed"), num(m, "startColorGreen"), num(m, "startColorBlue"),
                          num(m, "startColorAlpha"));
    endColor_ = Color4F(num(m, "finishColorRed"), num(m, "finishColorGreen"), num(m, "finishColorBlue"),
                        num(m, "finishColorAlpha"));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size());
    active_ = true;
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Only the first entry starts the clock; a node that leaves the scene and comes back goes on
    // from its old elapsed time.
    if (!started_) {
        started_ = true;
        active_ = true;
        elapsed_ = 0;
    }
    scheduleUpdate();
}

void ParticleSystem::resetSystem() {
    active_ = true;
    finished_ = false;
    elapsed_ = 0;
}

void ParticleSystem::stopSystem() {
    if (!active_) return;
    active_ = false;
    // Stopped at 0.5 with life 1 and variance 0.25, the system finishes at 1.75.
    stoppedAt_ = elapsed_;
}

void ParticleSystem::update(float dt) {
    elapsed_ += dt;
    // A negative duration never ends by itself. The small tolerance absorbs rounding in the summed
    // frame times.
    if (active_ && duration_ >= 0 && elapsed_ >= duration_ - 1e-6) {
        active_ = false;
        // Takes the duration, not elapsed_, so one long frame does not postpone the finish: with
        // duration 1 and life 0.5, a frame that reaches 1.6 stops and finishes in the same call.
        stoppedAt_ = duration_;
    }
    if (!active_ && !finished_ && elapsed_ >= stoppedAt_ + life_ + lifeVar_ - 1e-6) {
        finished_ = true;
        if (autoRemove_ && getParent()) {
            unscheduleUpdate();
            // Must stay the last step, since leaving the parent may drop the last reference to
            // this node.
            removeFromParentAndCleanup(true);
        }
    }
}

void ParticleSystem::describe(std::string& out) const {
    out += " file=\"" + file_ + "\"";
    char buf[48];
    platform::formatC(buf, sizeof buf, " duration=%g", duration_);
    out += buf;
    if (!active_) out += finished_ ? " finished" : " stopped";
}

}  // namespace engine
