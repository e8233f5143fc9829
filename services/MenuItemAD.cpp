/*
 * A menu item that shows one promotion item as a still picture, a frame animation or a looping
 * video, and opens its target when tapped. loadXYXItem starts a load cycle, and loadStep then uses
 * files at hand or queues downloads through existOrDownload. While downloads are pending the
 * images stay hidden; the last one to finish queues reload, which loads the files and shows them.
 * A serial number raised by each cycle makes steps queued by an earlier cycle do nothing. The
 * waiting lists and the downloader are shared by all icons.
 */
#include "services/MenuItemAD.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "core/Toast.h"
#include "pay/PayManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/Texture.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/network/Downloader.h"
#include "services/Pages.h"
#include "services/PlaqueLayer.h"
#include "services/XYXConfig.h"
#include "services/XYXManager.h"
#include "social/SocialManager.h"

namespace {

const char* kPresentKey = "xyxItemOnPresent";
const char* kVideoName = "IconAnimation";

// Network files are fetched through one process-wide downloader, one transfer per cache file:
// icons that need a file already on its way wait for that transfer instead of starting another.
struct Waiter {
    // Not retained: the icon's destructor removes its entries, so a listed pointer refers to a
    // living icon.
    MenuItemAD* icon;
    std::string identifier;
};
std::map<std::string, std::vector<Waiter>>& fetches() {   // cache path -> waiting icons; main thread only
    // Allocated once and never freed, so an icon destroyed during process exit can still reach the
    // map.
    static auto* m = new std::map<std::string, std::vector<Waiter>>;
    return *m;
}

// The list is taken out and its entry erased before a waiter is told, so a later request for the
// same path begins with a fresh entry.
std::vector<Waiter> takeWaiters(const std::string& cachePath) {
    std::vector<Waiter> waiters;
    auto it = fetches().find(cachePath);
    if (it == fetches().end()) return waiters;
    waiters.swap(it->second);
    fetches().erase(it);
    return waiters;
}

engine::network::Downloader& downloader() {
    static engine::network::Downloader* d = [] {
        auto* made = new engine::network::Downloader;
        made->onDataTaskSuccess = [](const engine::network::DownloadTask& task, std::vector<unsigned char>& data) {
            // The task's identifier is the cache path, the key of the waiting lists. A waiter's
            // identifier is something else: the role of the file, such as "icon" or "image". The
            // file is written before the waiters are called because they go on to use it from that
            // path.
            const std::string& path = task.identifier;
            engine::FileUtils::getInstance()->writeDataToFile(std::string(data.begin(), data.end()), path);
            for (const Waiter& w : takeWaiters(path)) w.icon->downloadFinished(w.identifier, path);
        };
        made->onTaskError = [](const engine::network::DownloadTask& task, int, int, const std::string& message) {
            zelto::log("xyx download failed: %s (%s)", task.requestURL.c_str(), message.c_str());
            for (const Waiter& w : takeWaiters(task.identifier)) w.icon->downloadFailed(w.identifier);
        };
        return made;
    }();
    return *d;
}

// Drops every wait of the icon (a new load cycle, or the icon is going away).
void forgetWaits(MenuItemAD* icon) {
    for (auto& entry : fetches()) {
        auto& list = entry.second;
        // An icon can stand in one list twice, for example when its icon and image lead to the
        // same cache name, so every match is removed.
        list.erase(std::remove_if(list.begin(), list.end(), [icon](const Waiter& w) { return w.icon == icon; }),
                   list.end());
    }
}

bool cacheFolderCleared = false;

}  // namespace

// The first icon built in the process therefore empties the cache folder; later ones find the flag
// set and only make sure that the folder exists.
MenuItemAD::MenuItemAD() {
    setStoragePath(engine::FileUtils::getInstance()->getWritablePath() + "ad/");
}

MenuItemAD::~MenuItemAD() { forgetWaits(this); }

void MenuItemAD::setStoragePath(const std::string& path) {
    std::string p = path;
    // File names are appended to the path without a separator, so "x/ad" has to become "x/ad/".
    if (!p.empty() && p.back() != '/') p += '/';
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The cache lives for one run: every run fetches each network file once, at its first use.
    if (!cacheFolderCleared && !p.empty()) {
        cacheFolderCleared = true;
        files->removeDirectory(p);
    }
    files->createDirectory(p);
    storagePath = p;
}

bool MenuItemAD::init(const zelto::XYXItem* item, const engine::Size& size, const std::string& position) {
    zelto::XYXConfig* config = zelto::XYXManager::getInstance()->getConfig();
    if (!config) return false;
    // The position is checked first, so that a refused position spends nothing of the daily gate.
    if (!position.empty() && !config->isPositionEnabled(position)) return false;
    if (!config->checkAndShowIcon()) return false;
    iconSize = size;
    // The sprite starts without a picture. The load queued below fills it in a later main-thread
    // step, which gives the creator time to set eventCallback after init returns.
    iconImage_ = engine::Sprite::create();
    const bool ok = initWithImages(iconImage_, nullptr, nullptr, [this](engine::Ref* sender) { menuItemClick(sender); });
    xyxItem = item;
    loadXYXItem(item);
    return ok;
}

// The guard holds a reference to the icon until the queued function has run, which is what lets
// callers capture a plain this.
void MenuItemAD::later(std::function<void()> fn) {
    auto keep = std::make_shared<engine::RefGuard>(this);
    engine::Director::getInstance()->getScheduler()->runOnMainThread([keep, fn] { fn(); });
}

void MenuItemAD::loadXYXItem(const zelto::XYXItem* item) {
    // Old waits go first: a download finishing for the previous item would otherwise lower the
    // fresh counter below zero. If the serial goes from 1 to 2 while a step of cycle 1 is still
    // queued, that step compares 1 with 2 and does nothing.
    forgetWaits(this);
    ++loadSerial_;
    xyxItem = item;
    pendingDownloads = 0;
    failedDownload_ = false;
    if (!item) return;
    const int kind = item->getType();
    const std::string icon = item->getIcon(), image = item->getImage();
    const unsigned serial = loadSerial_;
    later([this, kind, icon, image, serial] {
        if (serial == loadSerial_) loadStep(kind, icon, image);
    });
}

// Type 0 is a still picture, 1 a texture with a plist, 3 a video; other types load no icon but
// still go through the image handling. For type 1 both files must be at hand, otherwise loading is
// left to reload. The image is what a tap opens, yet it counts as pending too: a cached icon stays
// hidden while its image is being fetched.
void MenuItemAD::loadStep(int kind, const std::string& icon, const std::string& image) {
    resetIcon();
    if (kind == 0) {
        const std::string p = existOrDownload(icon, "icon");
        if (!p.empty()) loadIconFile(p);
    } else if (kind == 3) {
        const std::string p = existOrDownload(icon, "video");
        if (!p.empty()) loadVideoIcon(p);
    } else if (kind == 1) {
        const std::string t = existOrDownload(icon, "icon");
        const std::string q = existOrDownload(xyxItem->getPlist(), "plist");
        if (!t.empty() && !q.empty()) loadPlistIcon(t, q);
    }
    if (!isNetUrl(image)) {
        imagePath = image;
    } else {
        const std::string cached = existOrDownload(image, "image");
        imagePath = cached;   // "" while the picture is on its way
    }
    if (pendingDownloads != 0) hide();
    else show();
}

bool MenuItemAD::isNetUrl(const std::string& text) {
    // The search is pinned to position 0, so a scheme later in the text does not count. The
    // comparison is case-sensitive, and an upper-case scheme is treated as a local path.
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

std::string MenuItemAD::extractName(const std::string& address) {
    // The query is cut off before the last slash is looked for, so a slash inside it does no harm:
    // "a/b.png?from=c/d" gives "b.png". An address ending in a slash gives an empty name, which
    // existOrDownload refuses.
    std::string name = address.substr(0, address.find('?'));
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name;
}

// A non-empty result is a path that can be used now; a local address comes back unchanged. An
// empty result for a network address means that the file is on its way, counted in
// pendingDownloads, or that it has no usable cache name and is not counted.
std::string MenuItemAD::existOrDownload(const std::string& address, const std::string& identifier) {
    if (!isNetUrl(address)) return address;
    const std::string name = extractName(address);
    // A name that is empty or steps out of the folder cannot be cached, so it is not fetched.
    if (name.empty() || name == "." || name == "..") {
        zelto::log("xyx: no cache name for %s", address.c_str());
        return "";
    }
    const std::string path = storagePath + name;
    if (engine::FileUtils::getInstance()->isFileExist(path)) return path;
    auto& waiters = fetches()[path];
    // Read before this icon joins the list, since afterwards the list is never empty. The icon is
    // registered before the transfer starts, so the completion callback will find it.
    const bool first = waiters.empty();
    waiters.push_back({this, identifier});
    if (first) downloader().createDownloadDataTask(address, path);
    ++pendingDownloads;
    return "";
}

void MenuItemAD::downloadFinished(const std::string& identifier, const std::string& path) {
    if (identifier == "image") imagePath = path;
    const unsigned serial = loadSerial_;
    // With two files pending, the first completion lowers the count to 1 and only the second
    // queues reload. One failure in the cycle prevents the reload, whichever file comes last. The
    // work is queued, not done here, because this runs inside the downloader's callback.
    if (--pendingDownloads == 0 && !failedDownload_)
        later([this, serial] {
            if (serial == loadSerial_) reload();
        });
}

void MenuItemAD::downloadFailed(const std::string&) {
    // The icon stays hidden; the file is fetched again at the next load of an item that needs it.
    failedDownload_ = true;
    --pendingDownloads;
}

void MenuItemAD::reload() {
    if (!xyxItem || pendingDownloads != 0 || failedDownload_) return;
    // Forms the path with the same folder and name rule that existOrDownload used for the cache
    // file.
    const std::string icon = storagePath + extractName(xyxItem->getIcon());
    switch (xyxItem->getType()) {
        case 3: loadVideoIcon(icon); break;
        case 1: loadPlistIcon(icon, storagePath + extractName(xyxItem->getPlist())); break;
        case 0: loadIconFile(icon); break;
        default: break;
    }
    show();
}

// Undoes what the previous item may have left: the endless frame animation, the zero opacity and
// child view of a video, and the stretch set by scaleToSize.
void MenuItemAD::resetIcon() {
    if (iconImage_) {
        iconImage_->stopAllActions();
        iconImage_->setOpacity(255);
    }
    removeChildByName(kVideoName, true);
    setScale(1, 1);
}

void MenuItemAD::loadIconFile(const std::string& path) {
    if (engine::Texture* texture = engine::TextureCache::getInstance()->addImage(path)) {
        const engine::Size size = texture->getContentSize();
        iconImage_->setTexture(texture);
        iconImage_->setTextureRect(engine::Rect(0, 0, size.width, size.height));
        // The node takes the picture's own size first; scaleToSize then stretches it to iconSize.
        // If the texture cannot be loaded, the earlier picture and size remain.
        setContentSize(size);
    }
    if (iconSize.width != 0 || iconSize.height != 0) scaleToSize(iconSize);
    zelto::log("loadIconFile end!");
}

void MenuItemAD::loadPlistIcon(const std::string& texturePath, const std::string& plistPath) {
    if (!plistPath.empty()) {
        const engine::ValueMap list = engine::FileUtils::getInstance()->getValueMapFromFile(plistPath);
        auto frames = list.find("frames");
        if (frames == list.end() || frames->second.getType() != engine::Value::Type::MAP ||
            frames->second.asValueMap().empty())
            return;
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithFile(plistPath, texturePath);
        std::vector<std::string> names;
        for (const auto& f : frames->second.asValueMap()) names.push_back(f.first);
        // The frames play in plain string order, so numbers in their names need leading zeros:
        // "f_10" sorts before "f_2" but after "f_02".
        std::sort(names.begin(), names.end());
        engine::Animation* animation = engine::Animation::create();
        for (const std::string& name : names)
            if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name)) animation->addSpriteFrame(frame);
        engine::SpriteFrame* first = cache->getSpriteFrameByName(names.front());
        // Without a first frame the size is zero, and scaleToSize then leaves the scale alone.
        const engine::Size size = first ? first->getOriginalSize() : engine::Size();
        animation->setDelayPerUnit(0.15f);
        animation->setRestoreOriginalFrame(true);
        if (first) iconImage_->setSpriteFrame(first);
        if (!animation->getFrames().empty())
            iconImage_->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        iconImage_->setContentSize(size);
        setContentSize(size);
    }
    if (iconSize.width != 0 || iconSize.height != 0) scaleToSize(iconSize);
    zelto::log("loadPlistIcon end!");
}

void MenuItemAD::loadVideoIcon(const std::string& path) {
    // The sprite loses its texture and becomes transparent so that only the video is seen, but it
    // keeps a rectangle of iconSize. An existing view is reused, so repeated loads do not stack
    // players. The content size already equals iconSize, so no scaling follows.
    iconImage_->setTexture(static_cast<engine::Texture*>(nullptr));
    auto* view = dynamic_cast<engine::VideoView*>(getChildByName(kVideoName));
    if (!view) {
        view = engine::VideoView::create();
        view->setName(kVideoName);
        addChild(view);
    }
    view->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    view->setPosition(iconSize.width / 2, iconSize.height / 2);
    view->setContentSize(iconSize);
    view->setFileName(path);
    view->setLooping(true);
    view->setFrameEnabled(frameEnabled);
    view->play();
    iconImage_->setTextureRect(engine::Rect(0, 0, iconSize.width, iconSize.height));
    iconImage_->setOpacity(0);
    setContentSize(iconSize);
}

void MenuItemAD::scaleToSize(const engine::Size& target) {
    if (!iconImage_) return;
    const engine::Size size = iconImage_->getContentSize();
    // A zero size would divide by zero below. The axes are scaled separately, so proportions may
    // change: 200 by 50 brought to 100 by 100 gives factors 0.5 and 2.
    if ((size.width == target.width && size.height == target.height) || size.width == 0 || size.height == 0) return;
    setScaleX(target.width / size.width);
    setScaleY(target.height / size.height);
}

void MenuItemAD::setVisible(bool visible) {
    engine::MenuItemSprite::setVisible(visible);
    if (visible) show();
    else hide();
}

void MenuItemAD::show() {
    // init sets only the normal image, and the video view exists only for type 3, so entries may
    // be null.
    for (engine::Node* n : {getNormalImage(), getSelectedImage(), getDisabledImage(), getChildByName(kVideoName)})
        if (n) n->setVisible(true);
    // Several calls before the event fires yield one Presented event. Once it has fired, the next
    // call schedules another, so showing an icon again is reported again.
    if (isScheduled(kPresentKey)) return;
    scheduleOnce(
        [this](float) {
            if (eventCallback) eventCallback(MenuItemAdEvent::Presented);
        },
        0, kPresentKey);
}

void MenuItemAD::hide() {
    // Only the images are hidden; the node's own visible flag stays as setVisible left it.
    for (engine::Node* n : {getNormalImage(), getSelectedImage(), getDisabledImage(), getChildByName(kVideoName)})
        if (n) n->setVisible(false);
}

void MenuItemAD::onEnter() { engine::MenuItemSprite::onEnter(); }

void MenuItemAD::selected() {
    if (!isEnabled()) return;
    engine::MenuItemSprite::selected();
    // A running zoom means that the current scale is somewhere in between, so the remembered one
    // is kept. With a resting scale of 0.5 the press grows to 0.6; a second press at 0.55 on the
    // way back must not record 0.55 as the resting scale.
    if (engine::Action* zoom = getActionByTag(kZoomActionTag)) stopAction(zoom);
    else unpressedScale = getScaleX();
    engine::Action* action = engine::ScaleTo::create(0.1f, unpressedScale * 1.2f);
    action->setTag(kZoomActionTag);
    runAction(action);
}

void MenuItemAD::unselected() {
    if (!isEnabled()) return;
    engine::MenuItemSprite::unselected();
    stopActionByTag(kZoomActionTag);
    engine::Action* action = engine::ScaleTo::create(0.1f, unpressedScale);
    // The shrinking action carries the same tag, so a press during it is recognised by selected.
    action->setTag(kZoomActionTag);
    runAction(action);
}

void MenuItemAD::menuItemClick(engine::Ref*) {
    if (!xyxItem) return;
    // Opening a page or running the callback may drop the last outside reference to the icon; the
    // guard keeps it alive until this method returns.
    engine::RefGuard keep(this);
    const std::string open = xyxItem->getOpen();
    if (open == "image") openImage();
    else if (open == "url") openUrl();
    else if (open == "miniProgram") openMiniProgram();
    else if (open == "market") openMarket();
    else if (open == "download") openDownload();
    else if (!openImage()) openUrl();
    // The picture opens at most once per load. The Clicked event follows whether or not something
    // was opened.
    imagePath.clear();
    if (eventCallback) eventCallback(MenuItemAdEvent::Clicked);
}

bool MenuItemAD::openImage() {
    if (!xyxItem || imagePath.empty()) return false;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    PlaqueLayer* layer = PlaqueLayer::create();
    layer->setImage(imagePath);
    // The link goes along with the picture, so the page has the item's target as well.
    layer->setUrl(xyxItem->getLinkUrl());
    scene->addChild(layer, 1);
    return true;
}

bool MenuItemAD::openUrl() {
    if (!xyxItem || xyxItem->getLinkUrl().empty()) return false;
    zelto::browser::openInnerWeb(xyxItem->getLinkUrl());
    return true;
}

bool MenuItemAD::openMiniProgram() {
    if (!xyxItem || xyxItem->getLinkUrl().empty()) return false;
    // Support is checked before the launch; without it the player gets a message and the method
    // returns false.
    if (!zelto::social::SocialManager::isSupportSocialAgent(1)) {
        zelto::Toast::makeText("WeChat is not installed~");
        return false;
    }
    zelto::social::SocialManager::launchMiniProgram(1, xyxItem->getLinkUrl(), xyxItem->getParam());
    return true;
}

bool MenuItemAD::openMarket() {
    if (!xyxItem || xyxItem->getLinkUrl().empty()) return false;
    return zelto::pay::PayManager::openMarket(xyxItem->getLinkUrl());
}

bool MenuItemAD::openDownload() {
    if (!xyxItem || xyxItem->getLinkUrl().empty()) return false;
    zelto::AppDownloaer::open(xyxItem->getLinkUrl());
    return true;
}
