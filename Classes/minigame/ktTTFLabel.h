// Text labels and the localised texts of the box ("config/hanzi_config.xml" for kLanguageEnglish,
// "config/hanzi_config_Z.xml" otherwise; read on first use of each).
#pragma once
#include <string>

namespace engine {
class Label;
}

class ktTTFLabel {
public:
    static engine::Label* createWithString(const std::string& text, float size, const std::string& font);
    static engine::Label* createWithInt(int value, float size, const std::string& font);
    static std::string getNameByInt(const std::string& format, int n);
    static std::string getNameByIntL(const std::string& format, int n);
    // The key itself when the dictionary has no such text.
    static std::string getStringByKey(const std::string& key);
    static std::string dictionaryFile();
    static void resetForTest();
};
