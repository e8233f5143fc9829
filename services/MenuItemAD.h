// One tappable cross-promotion icon: shows an item as a still picture, a frame animation or a
// looping video, fetches network files once per run into the cache folder "ad/", zooms while
// pressed, opens the item by its open kind on a tap, and tells its owner when it was presented
// and when it was tapped.
#pragma once
#include <functional>
#include <string>

#include "platform/engine/Menu.h"
#include "platform/engine/Types.h"

namespace engine {
class Sprite;
}

namespace zelto {
class XYXItem;
}

enum class MenuItemAdEvent : int { Presented = 0, Clicked = 1 };

class MenuItemAD : public engine::MenuItemSprite {
public:
    MenuItemAD();
    ~MenuItemAD() override;

    // False when the configuration in force refuses the icon (none, the daily gate closed, the
    // position not enabled); such an icon must not be used.
    using engine::MenuItemSprite::init;
    virtual bool init(const zelto::XYXItem* item, const engine::Size& size, const std::string& position);

    void setStoragePath(const std::string& path);
    // Shows another item (or the same again) from scratch; the load runs at the next frame.
    void loadXYXItem(const zelto::XYXItem* item);
    const zelto::XYXItem* getXYXItem() const { return xyxItem; }

    void setVisible(bool visible) override;
    void show();
    void hide();
    void setFrameEnabled(bool flag) { frameEnabled = flag; }
    void selected() override;
    void unselected() override;
    void onEnter() override;

    void menuItemClick(engine::Ref* sender);
    bool openImage();
    bool openUrl();
    bool openMiniProgram();
    bool openMarket();
    bool openDownload();

    // The local path of a file, or "" while it is being fetched (or cannot be cached).
    std::string existOrDownload(const std::string& address, const std::string& identifier);
    static bool isNetUrl(const std::string& text);
    // The cache name of an address: its last path step without a query.
    static std::string extractName(const std::string& address);

    void loadIconFile(const std::string& path);
    void loadPlistIcon(const std::string& texturePath, const std::string& plistPath);
    void loadVideoIcon(const std::string& path);
    void resetIcon();
    void scaleToSize(const engine::Size& target);
    void loadImageFile(const std::string& path) { imagePath = path; }

    // A fetch this icon waited for has ended (the file is in the cache folder when it succeeded).
    void downloadFinished(const std::string& identifier, const std::string& path);
    void downloadFailed(const std::string& identifier);

    engine::Sprite* getIconImage() const { return iconImage_; }

    static constexpr int kZoomActionTag = 0x5A00;

    const zelto::XYXItem* xyxItem = nullptr;   // not owned
    std::string storagePath;
    std::string imagePath;
    std::function<void(MenuItemAdEvent)> eventCallback;
    engine::Size iconSize;
    int pendingDownloads = 0;
    bool frameEnabled = false;
    float unpressedScale = 1.0f;

private:
    void loadStep(int kind, const std::string& icon, const std::string& image);
    void reload();
    // Queues fn for the next frame with the icon kept alive until it ran.
    void later(std::function<void()> fn);

    engine::Sprite* iconImage_ = nullptr;   // the normal image, a child
    bool failedDownload_ = false;           // a fetch of the current item failed
    unsigned loadSerial_ = 0;               // queued steps of an earlier load cycle do nothing
};
