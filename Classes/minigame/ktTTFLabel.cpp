/*
 * Creates centred text labels and looks up localised strings. A lookup picks the dictionary file
 * by the current language mode, loads it on first use and keeps it in a map by file name, so a
 * language change takes effect at the next lookup while labels already made keep their text.
 */
#include "Classes/minigame/ktTTFLabel.h"

#include <cstdio>
#include <map>

#include "Classes/minigame/GameData.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Value.h"

namespace {
std::map<std::string, engine::ValueMap>& dictionaries() {
    static std::map<std::string, engine::ValueMap> loaded;
    return loaded;
}
}  // namespace

engine::Label* ktTTFLabel::createWithString(const std::string& text, float size, const std::string& font) {
    engine::Label* label = engine::Label::createWithTTF(text, font, size, engine::Size::ZERO,
                                                         engine::TextHAlignment::CENTER,
                                                         engine::TextVAlignment::CENTER);
    if (label) label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return label;
}

engine::Label* ktTTFLabel::createWithInt(int value, float size, const std::string& font) {
    return createWithString(getNameByInt("%d", value), size, font);
}

// The format must hold exactly one int conversion, as "%d" does, because snprintf cannot check it;
// results longer than 255 characters are cut.
std::string ktTTFLabel::getNameByInt(const std::string& format, int n) {
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), n);
    return text;
}

std::string ktTTFLabel::getNameByIntL(const std::string& format, int n) { return getNameByInt(format, n); }

std::string ktTTFLabel::dictionaryFile() {
    return GameData::getInstance()->languageMode == kLanguageEnglish ? "config/hanzi_config.xml" : "config/hanzi_config_Z.xml";
}

std::string ktTTFLabel::getStringByKey(const std::string& key) {
    const std::string file = dictionaryFile();
    auto& all = dictionaries();
    auto it = all.find(file);
    // The file is read once and whatever came back is kept, so changes to it are not seen until
    // the cache is cleared.
    if (it == all.end()) it = all.emplace(file, engine::FileUtils::getInstance()->getValueMapFromFile(file)).first;
    const auto found = it->second.find(key);
    // An unknown key is returned as its own text, so a caller gets something to show and may also
    // pass plain text.
    return found == it->second.end() ? key : found->second.asString();
}

void ktTTFLabel::resetForTest() { dictionaries().clear(); }
