// Particle systems from particle plists. Nothing is emitted: the system keeps its timing, so it
// stops emitting after its duration and, with auto-remove on, leaves its parent once the longest
// particle life has passed too (docs/engine-ui.md, "Particles").
#pragma once
#include <string>

#include "platform/engine/Node.h"

namespace engine {

class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1;

    // Null when the plist is missing or not a particle file.
    static ParticleSystem* create(const std::string& plist);
    bool initWithFile(const std::string& plist);

    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    float getLife() const { return life_; }
    float getLifeVar() const { return lifeVar_; }
    int getTotalParticles() const { return maxParticles_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    const std::string& getFile() const { return file_; }

    void resetSystem();
    void stopSystem();
    // Emitting.
    bool isActive() const { return active_; }
    // Not emitting and every particle's life is over.
    bool isFinished() const { return finished_; }
    double getElapsed() const { return elapsed_; }

    void onEnter() override;
    void update(float dt) override;
    std::string describeKind() const override { return "ParticleSystem"; }
    void describe(std::string& out) const override;

protected:
    ParticleSystem() = default;

private:
    std::string file_;
    float duration_ = DURATION_INFINITY;
    float life_ = 0, lifeVar_ = 0;
    int maxParticles_ = 0;
    Color4F startColor_, endColor_;
    bool autoRemove_ = false;
    PositionType positionType_ = PositionType::FREE;
    bool active_ = false;
    bool finished_ = false;
    bool started_ = false;
    double elapsed_ = 0;
    double stoppedAt_ = 0;
};

}  // namespace engine
