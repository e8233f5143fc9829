// A notice bar: scrolls a queue of short messages out to the left one after another, 3 s apart,
// and hides itself once the queue is empty. Nothing creates one; its init queues placeholders.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

namespace engine {
namespace ui {
class Text;
class Widget;
}  // namespace ui
}  // namespace engine

class Notice : public engine::Node {
public:
    // Units per second; nothing else sets it, so it starts positive.
    static constexpr float kDefaultSpeed = 120.0f;
    static constexpr float kPause = 3.0f;

    static Notice* create();
    // Tells the player one message on the running scene (a level that cannot be played): the bar
    // scrolls it once and hides. A second message replaces a bar still showing.
    static Notice* tell(const std::string& text);
    static constexpr int kTellZOrder = 1000;

    ~Notice() override;
    bool init() override;

    void updateNotice(float dt);
    void Start_new_notice(engine::Node* node);
    void Send_for_notice();
    void Show_notice();
    void End_action(engine::Node* node);

    float speed() const { return m_speed; }
    const std::vector<std::string>& queue() const { return m_queue; }
    engine::ui::Text* label() const { return m_label; }
    engine::ui::Widget* bar() const { return m_bar; }

protected:
    Notice() = default;

private:
    float m_speed = kDefaultSpeed;
    engine::Vec2 m_start;
    engine::ui::Text* m_label = nullptr;   // "Label_notice"
    engine::ui::Widget* m_bar = nullptr;
    std::vector<std::string> m_queue;
};
