/*
 * Turns a finished payment into its effects in the box. PayManager calls the registered handler
 * with the payment's parameters; a success changes GameData, is counted, shown as a toast and
 * saved, while other results end in a toast alone.
 */
#include "Classes/minigame/payResultCallback.h"

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/Toast.h"
#include "Classes/minigame/kt.h"
#include "pay/PayManager.h"
#include "pay/PayParams.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

const std::map<int, int>& payGoodsDiamonds() {
    static const std::map<int, int> goods = {{1, 60}, {2, 120}, {3, 220}, {4, 400}};
    return goods;
}

namespace {
void toast(const char* key) {
    if (Toast* t = Toast::makeText(key, 0)) t->show();
}
}  // namespace

void payResultCallback(const zelto::pay::PayParams& params) {
    const int id = params.getPayId();
    GameData* data = GameData::getInstance();
    switch (params.getPayResult()) {
        case zelto::pay::PAY_RESULT_SUCCESS: {
            // Pay id 2 credits 120 diamonds; an id outside the table credits none here and is
            // logged.
            const auto goods = payGoodsDiamonds().find(id);
            if (goods != payGoodsDiamonds().end()) data->creditDiamonds(goods->second);
            else engine::log("payResultCallback: pay id %d grants the goods of its pack page", id);
            if (id == 0 || id == 7) {
                data->newbieOffer = false;
                if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
                    running->removeChildByName("xinshou");
            }
            kt::payUMCount(id, 2);
            toast("PAY_RESULT_SUCCESS");
            // Saved last, so the record holds both the credit and the withdrawn offer.
            data->dataSave();
            break;
        }
        case zelto::pay::PAY_RESULT_CANCEL: toast("PAY_RESULT_CANCEL"); break;
        // Any result other than success or cancel is shown as a failure.
        default: toast("PAY_RESULT_FAIL"); break;
    }
}

void registerPayResultCallback() {
    static bool registered = false;
    // A second registration could run the handler twice for one payment and credit it twice.
    if (registered) return;
    registered = true;
    zelto::pay::PayManager::addOnPayFinishCallback([](zelto::pay::PayParams params) { payResultCallback(params); });
}
