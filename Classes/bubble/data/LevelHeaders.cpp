/*
 * Turns the JSON text of the level list into id and mode pairs held by one shared, lazily created
 * object. The file is read as a string and handed to the parser, which checks each layer before
 * using it and replaces the stored list in the last step.
 */
#include <rapidjson/document.h>

#include "Classes/bubble/data/LevelData.h"
#include "platform/engine/FileUtils.h"

namespace {
LevelHeaders* s_headers = nullptr;
}

LevelHeaders* LevelHeaders::createInstance() {
    if (!s_headers) s_headers = new LevelHeaders();
    return s_headers;
}

LevelHeaders* LevelHeaders::getInstance() { return createInstance(); }

// Clearing the pointer matters: the next getInstance then builds a new, empty list instead of
// returning freed memory.
void LevelHeaders::deleteInstance() {
    delete s_headers;
    s_headers = nullptr;
}

void LevelHeaders::readJson() {
    readJsonText(engine::FileUtils::getInstance()->getStringFromFile("UI_Layout/levelHeaders.json"));
}

// Empty text, a parse error or a missing "levelHeaders" array returns early and leaves the earlier
// list in place, while a valid but empty array clears it.
void LevelHeaders::readJsonText(const std::string& text) {
    if (text.empty()) return;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto list = doc.FindMember("levelHeaders");
    if (list == doc.MemberEnd() || !list->value.IsArray()) return;
    // The list read replaces the one before: the start screen reads the file at every visit.
    std::vector<LevelData> read;
    for (const auto& entry : list->value.GetArray()) {
        if (!entry.IsObject()) continue;
        auto id = entry.FindMember("id");
        auto header = entry.FindMember("levelHeader");
        if (id == entry.MemberEnd() || header == entry.MemberEnd() || !id->value.IsInt() || !header->value.IsObject())
            continue;
        auto game = header->value.FindMember("gameData");
        // An entry naming no known mode is skipped rather than guessed.
        if (game == header->value.MemberEnd() || !game->value.IsString()) continue;
        const std::string name = game->value.GetString();
        int mode = -1;
        if (name == "classic") mode = 0;
        else if (name == "save") mode = 1;
        else if (name == "wheel") mode = 2;
        else if (name == "hit") mode = 3;
        if (mode < 0) continue;
        // An entry with id 12 and gameData "wheel" is stored as {12, 2}.
        read.push_back({id->value.GetInt(), mode});
    }
    levels.swap(read);
}
