// The shop pages' tests: the lobby's fixture with the payment module started on a fee table the
// Java side inserts, the games' pay-key setting on, the kit's pay-result handler, the channel's
// values, and lookups of the pages' nodes.
#pragma once
#include <string>
#include <vector>

#include "Classes/minigame/Logic.h"
#include "Classes/minigame/payResultCallback.h"
#include "channel/MMChnlManager.h"
#include "pay/PayManager.h"
#include "platform/engine/Label.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"
#include "tests/Classes/lobby/lobby_fixture.h"
#include "tools/host/jvm_host.h"

namespace lobbytest {

class Shop : public Lobby {
protected:
    static constexpr int kPayType = 6;

    void SetUp() override {
        Lobby::SetUp();
        gbtest::enterScene(engine::Scene::create());
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Lobby::TearDown();
    }

    // The pay module on a fee table ("id:price:code:desc;..." entries) of the default pay type,
    // with the pay-key setting on (off: no pay id is purchasable).
    void startPay(const std::string& fees, int payType = kPayType, bool keys = true) {
        payType_ = payType;
        gbtest::setBehaviour("pay.defaultPayType", std::to_string(payType));
        gbtest::setBehaviour("pay.payTypes", std::to_string(payType));
        gbtest::setBehaviour("pay.fees." + std::to_string(payType), fees);
        if (keys) zelto::KitSettings::set(Logic::kPayKeysSetting, "1");
        registerPayResultCallback();
        zelto::pay::PayManager::init();
        ASSERT_TRUE(waitFor([] { return zelto::pay::PayManager::getDefaultFeeInfo() != nullptr; }));
    }
    // A new table replaces the old one whole; waits until it is in force.
    void replaceFees(const std::string& fees) {
        const zelto::pay::FeeInfoPtr old = zelto::pay::PayManager::getDefaultFeeInfo();
        ASSERT_TRUE(host::invokeJava("com/libPay/PayManagerNative", "insertFees", {std::to_string(payType_), fees}));
        ASSERT_TRUE(waitFor([&] { return zelto::pay::PayManager::getDefaultFeeInfo() != old; }));
    }
    // The channel's values, as a loaded channel set holds them.
    static void setChannel(const std::vector<std::pair<std::string, std::string>>& values) {
        std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?><response>";
        for (const auto& v : values) doc += "<" + v.first + ">" + v.second + "</" + v.first + ">";
        zelto::MMChnlManager::getInstance()->getMMChnl()->initParam(doc + "</response>");
    }

    // The orders that reached Java, as their argument texts.
    static std::vector<std::string> orders() {
        std::vector<std::string> out;
        for (const auto& call : gbtest::journalOf("com/libPay/PayManagerNative", "orderPay"))
            out.push_back(call.args.empty() ? "" : call.args[0]);
        return out;
    }
    static std::string field(const std::string& order, const std::string& key) {
        const std::string k = key + "=";
        std::size_t at = order.find(k);
        if (at == std::string::npos) return "";
        at += k.size();
        return order.substr(at, order.find_first_of(",}", at) - at);
    }
    // Settles the Java side's answers and lets the main thread deliver them.
    static void settle() {
        ASSERT_TRUE(host::settleDevice());
        gbtest::frames(2);
    }

    static engine::Node* node(const std::string& name, engine::Node* root = nullptr) {
        if (!root) root = engine::Director::getInstance()->getRunningScene();
        return root ? gbtest::findNode(name, root) : nullptr;
    }
    static std::string label(const std::string& name, engine::Node* root = nullptr) {
        engine::Node* n = node(name, root);
        if (auto* t = dynamic_cast<engine::ui::Text*>(n)) return t->getString();
        if (auto* b = dynamic_cast<engine::ui::TextBMFont*>(n)) return b->getString();
        if (auto* a = dynamic_cast<engine::ui::TextAtlas*>(n)) return a->getString();
        if (auto* l = dynamic_cast<engine::Label*>(n)) return l->getString();
        return "<none>";
    }
    static bool visible(engine::Node* n) {
        for (; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    static void closeAllPages() {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        while (engine::Node* p = running->getChildByTag(100)) p->removeFromParent();
    }

    int payType_ = kPayType;
};

}  // namespace lobbytest
