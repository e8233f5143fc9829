/*
 * Translates script share requests into the kit's ShareInfo and brings the results back. Each
 * request is built afresh from the script's map, so later changes to the script object do not
 * affect a call already made. Results pass through an adapter that moves them to the main thread.
 */
#include "script/JShare.h"

#include <memory>
#include <new>
#include <utility>

#include "core/Thread.h"
#include "share/ShareManager.h"

namespace jzelto {
namespace {

using zelto::share::ShareManager;

template <class T>
T* autoreleased(T* object) {
    if (object) object->autorelease();
    return object;
}

zelto::share::ShareInfo kitRequest(const JShareInfo* info) {
    zelto::share::ShareInfo request;
    if (info) {
        // Applied after the request's construction, so a script's value is set over whatever the
        // request already holds for that key.
        for (const auto& entry : info->params) request.setValue(entry.first, entry.second);
    }
    return request;
}

// The platform reports on its own thread; the script hears it on the main thread.
zelto::share::ShareCallback resultAdapter(const JShareCallback& callback) {
    // Shared ownership keeps the script function alive until the last pending result has run.
    auto script = std::make_shared<const JShareCallback>(callback);
    return [script](int code, std::string text) {
        // The task may run after this callback has returned, so code and text are captured by
        // value.
        zelto::Thread::runOnAppMainThread([script, code, text] {
            if (*script) (*script)(code, text);
        });
    };
}

}  // namespace

JShareInfo* JShareInfo::create() { return autoreleased(new (std::nothrow) JShareInfo); }
JWXShareData* JWXShareData::create() { return autoreleased(new (std::nothrow) JWXShareData); }

void JShare::init() { ShareManager::init(); }
void JShareManager::init() { ShareManager::init(); }

void JShareManager::share(JShareInfo* info, const JShareCallback& callback) {
    ShareManager::share(kitRequest(info), resultAdapter(callback));
}

void JShareManager::invite(JShareInfo* info, const JShareCallback& callback) {
    ShareManager::invite(kitRequest(info), resultAdapter(callback));
}

bool JShareManager::inviteEnable(JShareInfo* info) { return ShareManager::inviteEnable(kitRequest(info)); }
bool JShareManager::isShareAvailable(JShareInfo* info) { return ShareManager::isShareAvailable(kitRequest(info)); }

JWXShareData* JShareManager::getWXShare(int level, int score) {
    JWXShareData* data = JWXShareData::create();
    zelto::share::WXShareData reply = ShareManager::getWXShare(level, score);
    if (!data) return nullptr;
    // The reply is a local value, so its texts can be moved out instead of copied.
    data->resultCode = std::move(reply.resultCode);
    data->resultMsg = std::move(reply.resultMsg);
    data->url = std::move(reply.url);
    data->title = std::move(reply.title);
    data->content = std::move(reply.content);
    return data;
}

}  // namespace jzelto
