// What the board games' effect, guide and red-packet tests share: sample files of assets/plim/
// copied into a case's packaged assets (so the cases also prove the samples work), and lookups of
// the nodes the effects and overlays leave on a layer.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Label.h"
#include "platform/engine/Node.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/effects/Skeleton.h"
#include "tests/support/harness.h"

namespace boardtest {

// The skeletons, armatures, particles, layouts and pictures the three puzzles' effects, guides and
// red packets load.
inline const std::vector<std::string>& effectSamples() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const char* s : {"newtx/jqtxfa", "newtx/jqtxzhong", "texiaozi/gxgg", "xiaochu/bb", "xiaochu/zhong", "xiaochu/fa"})
            for (const char* ext : {".json", ".atlas", ".png"}) out.push_back(std::string("animation/spine/") + s + ext);
        for (const char* f :
             {"lizi/deredur/xiaochu.ExportJson", "lizi/deredur/single_boom.plist", "lizi/deredur/lizi_boom.plist",
              "lizi/fenshu/fstw.plist", "lizi/lizi1/single_boom.plist", "lizi/lizi2/single_boom.plist",
              "lizi/lizi3/single_boom.plist", "lizi/lizi4/single_boom.plist", "lizi/lizi5/single_boom.plist",
              "animation/tupian/zan.png", "animation/tupian/Z_zan.png", "animation/tupian/great.png",
              "animation/tupian/Z_great.png", "animation/tupian/ybb.png", "animation/guider.csb",
              "animation/guide/xsyd.png", "animation/guide/ydjs.png", "animation/guider/xsyd.png",
              "animation/guider/ydjs.png", "animation/Mainpage/ignore_Z.png", "animation/Tongyong/ignore.png",
              "animation/tupian/hb.png", "animation/Start/image5.png", "animation/Start/image5_Z.png",
              "config/deredur/chess.txt", "config/tuodong/chess.txt", "config/onezero/chess.txt", "ziti/sz.png",
              "ziti/zim_0.png", "ziti/zim_1.png", "ziti/zim_2.png", "ziti/zim_3.png", "ziti/zim_4.png",
              "animation/hongbao.csb", "animation/reward.csb", "animation/guang.csb", "animation/hongbao/packet.png",
              "animation/hongbao/card_dimond.png", "animation/hongbao/card_prop.png", "animation/hongbao/guang.png",
              "animation/hongbao/title.png", "animation/hongbao/chouqu.png", "animation/tupian/gxn.png",
              "animation/tupian/Z_gxn.png", "animation/Start/prop0.png", "animation/Start/prop3.png",
              "animation/Start/prop4.png", "animation/prop_skill_paint.csb", "lizi/yanhua.plist"})
            out.push_back(f);
        return out;
    }();
    return files;
}

inline void copySamples(const gbtest::TempDir& assets, const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        std::ifstream in(gbtest::sourceDir() + "/assets/plim/" + f, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        assets.write(f, bytes.str());
    }
}

// The layer's direct children of a kind.
template <class T>
std::vector<T*> childrenOf(const engine::Node* layer) {
    std::vector<T*> out;
    if (!layer) return out;
    for (engine::Node* child : layer->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
    return out;
}

// The layer's direct children of a kind drawn at one z order.
template <class T>
std::vector<T*> childrenAt(const engine::Node* layer, int z) {
    std::vector<T*> out;
    for (auto* t : childrenOf<T>(layer))
        if (t->getLocalZOrder() == z) out.push_back(t);
    return out;
}

// The flying score numbers of a board game's layer (the games draw them at z 15).
inline std::vector<engine::Label*> scoreNumbers(const engine::Node* layer) { return childrenAt<engine::Label>(layer, 15); }

// The json files of the layer's skeleton children, in child order.
inline std::vector<std::string> skeletonFiles(const engine::Node* layer) {
    std::vector<std::string> out;
    for (auto* s : childrenOf<engine::SkeletonNode>(layer)) out.push_back(s->getJsonFile());
    return out;
}

}  // namespace boardtest
