// A comma-separated table read whole into rows of text fields, and the unpacking of a field's
// packed text into arrays and groups of numbers or texts.
#pragma once
#include <string>
#include <vector>

class CSVParser {
public:
    explicit CSVParser(const std::string& path);
    CSVParser() = default;

    // The row's fields; null for an index out of range.
    const std::vector<std::string>* operator[](int row) const;
    std::size_t getRowCount() const { return rows_.size(); }

    // The two splitting steps of the constructor (also used on text already in memory).
    static void rowSplit(std::vector<std::string>& rows, const std::string& text, char separator);
    void fieldSplit(std::vector<std::string>& fields, std::string line);
    // Cut one field out of line at start and return where it ends.
    int getFieldWithQuoted(const std::string& line, std::string& field, int start);
    int getFieldNoQuoted(const std::string& line, std::string& field, int start);
    // Reads a table from its text (the byte-order mark dropped as from a file).
    void parseText(std::string text);

    static std::string replaceAllChar(std::string text, const std::string& from, const std::string& to);
    static std::string replaceInvalidChar(std::string text);
    static std::string& TrimString(std::string& text);
    static std::vector<int> getIdsByString(std::string text);
    static std::vector<int> getIntArrayByString(std::string text, char sep);
    static std::vector<float> getFloatArrayByString(std::string text, char sep);
    static std::vector<std::string> getStringArrayByString(std::string text, char sep);
    static std::vector<std::string> getStringArrayByStringEx(std::string text, char sep);
    static std::vector<std::vector<int>> getIntVectorsByString(std::string text);
    static std::vector<std::vector<float>> getFloatVectorsByString(std::string text);
    static std::vector<std::vector<std::string>> getStringVectorsByString(std::string text);

private:
    std::vector<std::vector<std::string>> rows_;
};
