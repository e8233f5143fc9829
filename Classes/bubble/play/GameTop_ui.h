// The strip across the top of the play screen: level number, target picture and counter, score
// label and the star bar with its three stars; also the ghost flight and the target light.
#pragma once
#include <functional>
#include <string>

#include "Classes/bubble/data/LevelData.h"
#include "platform/engine/Scene.h"

namespace engine {
class Armature;
class ParticleSystem;
class Sprite;
enum class MovementEventType;
namespace ui {
class Button;
class ImageView;
class LoadingBar;
class TextAtlas;
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace engine

class GameTop_ui : public engine::Layer {
public:
    static GameTop_ui* create();
    bool init() override;

    void Set_level_num(int level);
    void init_ui(Normal_Data header);
    void init_StarBar(Normal_Data header);
    void init_targetPictrue(int mode);

    // One step of the bar towards percent; never backwards.
    void Update_Score_bar(int percent);
    // Star award from the play layer's score, star count and collection.
    void updataStarBar(engine::Node* playLayer);
    // The same on values handed in: collectStar(n) must raise starNum to n, as the play layer
    // does. Returns the score percent (0-100).
    int updataStarBar(int score, int& starNum, const std::function<void(int)>& collectStar);
    void collect_star_end(engine::Node* star);

    void show_ghostFly(engine::Node* from);
    void collect_light();
    void collect_light(engine::Node*);
    void delete_self(engine::Node* node);
    void Armature_delete_selflast(engine::Armature* armature, engine::MovementEventType event, const std::string& name);
    void Armature_delete_self(engine::Armature* armature, engine::MovementEventType event, const std::string& name);
    void light_collect_sound(engine::Node*) {}

    // The world position of Image_holes, where every flight to the target aims.
    engine::Vec2 targetPoint() const;

    bool doneLightShowing = false;
    bool progressLightShowing = false;
    float uiScale = 1;
    engine::ui::Widget* m_root = nullptr;
    engine::ui::ImageView* Image_level = nullptr;
    engine::ui::TextAtlas* AtlasLabel_num = nullptr;
    engine::ui::ImageView* Image_top_bg = nullptr;
    engine::ui::ImageView* Image_save = nullptr;
    engine::ui::ImageView* Image_holes = nullptr;
    engine::Sprite* ghostPicture = nullptr;
    engine::ui::ImageView* Image_hit = nullptr;
    engine::ui::ImageView* Image_collect_all = nullptr;
    engine::ui::TextAtlas* AtlasLabel_target = nullptr;
    engine::ui::TextBMFont* AtlasLabel_scroe = nullptr;
    float scoreLabelScale = 1;
    engine::ui::LoadingBar* ProgressBar_star = nullptr;
    engine::ParticleSystem* barSpark = nullptr;
    engine::ui::ImageView* Image_progressbg = nullptr;
    engine::ui::ImageView* Image_star_bg = nullptr;
    engine::ui::Button* Button_star_1 = nullptr;
    engine::ui::Button* Button_star_2 = nullptr;
    engine::ui::Button* Button_star_3 = nullptr;
    engine::ui::ImageView* Image_star_1_bg = nullptr;
    engine::ui::ImageView* Image_star_2_bg = nullptr;
    engine::ui::ImageView* Image_roof = nullptr;

    // The level's target is reached: the bar's light shows the done picture.
    bool targetDone() const { return m_targetDone; }
    void setTargetDone(bool done) { m_targetDone = done; }

protected:
    GameTop_ui() = default;

private:
    void showTargetPicture(int mode);
    void startLight(bool done);
    float barLeft() const;
    float barWidth() const;

    int m_starScore1 = 0, m_starScore2 = 0, m_starScore3 = 0;
    bool m_targetDone = false;
};
