/*
 * Reads comma-separated text into rows of strings and unpacks single fields that hold lists of
 * their own. parseText cuts the text into lines with rowSplit, and fieldSplit walks along each
 * line, choosing the quoted or the plain cutter by the first character; both report where the
 * separator stands, which drives the walk. The static converters do not touch the table: they
 * strip brackets, cut with streamSplit and convert each piece. The rows are the only state, and a
 * new parse replaces them.
 */
#include "Classes/CSVParser.h"

#include <cstdlib>
#include <sstream>

#include "core/FileUtils.h"
#include "core/KitSettings.h"
#include "platform/engine/Log.h"
#include "platform/numbers.h"

namespace {

// Pieces as std::getline cuts them: a separator at the very end adds no piece.
std::vector<std::string> streamSplit(const std::string& text, char sep) {
    // Empty pieces in the middle are kept: "a,,b" gives "a", "", "b", while "a,b," gives only "a"
    // and "b". An empty text gives no piece at all.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = text.find(sep, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return out;
}

// Cuts "{(1,2),(3,4)}" into groups: without braces it is "(1,2),(3,4)", the cut at ')' gives
// "(1,2" and ",(3,4", and the leading comma goes. The '(' is left in place, since the array
// converters strip it.
std::vector<std::string> groups(std::string text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '{' && c != '}') clean.push_back(c);
    std::vector<std::string> out = streamSplit(clean, ')');
    for (auto& piece : out)
        if (!piece.empty() && piece[0] == ',') piece.erase(0, 1);
    return out;
}

}  // namespace

CSVParser::CSVParser(const std::string& path) { parseText(zelto::FileUtils::getInstance()->getFileData(path)); }

void CSVParser::parseText(std::string text) {
    // Clearing first lets one parser read several texts in turn without mixing their rows.
    rows_.clear();
    // The casts matter where plain char is signed: there 0xEF would be a negative value and the
    // comparison would fail.
    if (text.size() > 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    std::vector<std::string> lines;
    // Lines are cut before quotes are looked at, so a line break inside quotes ends the row too.
    rowSplit(lines, text, '\n');
    rows_.reserve(lines.size());
    for (auto& line : lines) {
        std::vector<std::string> fields;
        fieldSplit(fields, std::move(line));
        // A line holding just a carriage return still makes a row, one without fields, whereas a
        // wholly empty line makes none. Check a row's size before indexing into it.
        rows_.push_back(std::move(fields));
    }
}

// The pointer leads into the parser's own rows: it holds until the next parseText or the parser's
// end.
const std::vector<std::string>* CSVParser::operator[](int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

// Appends to rows without clearing it. Unlike streamSplit it drops empty pieces, so row numbers
// count the non-empty lines and can differ from line numbers in the file.
void CSVParser::rowSplit(std::vector<std::string>& rows, const std::string& text, char separator) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = text.find(separator, start);
        if (at == std::string::npos) at = text.size();
        if (at > start) rows.push_back(text.substr(start, at - start));   // runs of separators count once
        start = at + 1;
    }
}

// Lines are cut at '\n' alone, so the '\r' of a Windows line end is taken off here. Trace of
// "a,b," with n = 4: the first field ends at 1, the second at 3, which is n - 1, so an empty third
// field follows. In "a,b" the second field ends at 3 = n and nothing is added.
void CSVParser::fieldSplit(std::vector<std::string>& fields, std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    int pos = 0;
    const int n = static_cast<int>(line.size());
    while (true) {
        std::string field;
        int end = line[static_cast<std::size_t>(pos)] == '"' ? getFieldWithQuoted(line, field, pos)
                                                              : getFieldNoQuoted(line, field, pos);
        fields.push_back(std::move(field));
        // end is the separator's position (or the line's length); the next field starts behind it.
        if (end >= n - 1) {
            if (end == n - 1) fields.emplace_back();   // a separator ends the line: a last, empty field
            break;
        }
        // Here end is below n - 1, so pos is at most n - 1 and the index at the top of the loop
        // stays inside the line.
        pos = end + 1;
    }
}

int CSVParser::getFieldWithQuoted(const std::string& line, std::string& field, int start) {
    // fieldSplit calls this only after seeing the quote, so the check serves direct callers. They
    // get -1 and an untouched field.
    if (start < 0 || static_cast<std::size_t>(start) >= line.size() || line[static_cast<std::size_t>(start)] != '"') {
        engine::log("start char is not quote when call %s", "getFieldWithQuoted");
        return -1;
    }
    const std::size_t close = line.find('"', static_cast<std::size_t>(start) + 1);
    // Without a closing quote the rest of the line becomes the field, commas included, and
    // returning the line's length ends the walk in fieldSplit.
    if (close == std::string::npos) {
        field = line.substr(static_cast<std::size_t>(start) + 1);
        engine::log("resoleve the line error: no pair quote, line:%s, field:%s, start index:%d", line.c_str(),
                    field.c_str(), start);
        return static_cast<int>(line.size());
    }
    // In "a,b",c with its quotes at 0 and 4, the field is a,b and the result is 5, the index of
    // the comma behind it.
    field = line.substr(static_cast<std::size_t>(start) + 1, close - static_cast<std::size_t>(start) - 1);
    // The character behind the closing mark is taken as the separator, whatever it is.
    return static_cast<int>(close) + 1;
}

// A quote further inside the field is plain text here. start must not lie beyond the line's end,
// or substr throws.
int CSVParser::getFieldNoQuoted(const std::string& line, std::string& field, int start) {
    std::size_t at = line.find(',', static_cast<std::size_t>(start));
    if (at == std::string::npos) at = line.size();
    field = line.substr(static_cast<std::size_t>(start), at - static_cast<std::size_t>(start));
    return static_cast<int>(at);
}

// The search goes on behind the inserted text, so replacing "a" by "aa" comes to an end. An empty
// from would match everywhere without end, hence the early return.
std::string CSVParser::replaceAllChar(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// Takes out the brackets of all three kinds but leaves separators alone, so the list can still be
// cut afterwards.
std::string CSVParser::replaceInvalidChar(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '{' && c != '(' && c != ')' && c != '}' && c != '[' && c != ']') out.push_back(c);
    return TrimString(out);
}

std::string& CSVParser::TrimString(std::string& text) {
    std::size_t at = text.find_first_of("\n\r");
    if (at != std::string::npos) text.erase(at, 1);
    at = text.find('\r');
    if (at != std::string::npos) text.erase(at, 1);
    return text;
}

// A field of a few bytes ("1_999999999") may ask for any number of ids: the list is cut at the
// configured count (KitSettings::kCsvMaxIdCount), and the cut is logged.
std::vector<int> CSVParser::getIdsByString(std::string text) {
    // "5_3|2_1" gives 5, 5, 5, 2: the number before the underscore is the id, the one behind it
    // the count. atoi stops at the underscore, so the id can be read from the whole piece.
    const std::size_t most = zelto::KitSettings::getSize(zelto::KitSettings::kCsvMaxIdCount);
    std::vector<int> out;
    for (const auto& piece : streamSplit(text, '|')) {
        if (piece.empty()) continue;
        const std::size_t us = piece.find('_');
        const int id = std::atoi(piece.c_str());
        const int count = us == std::string::npos ? id : std::atoi(piece.c_str() + us + 1);
        // The list does not grow past the limit, so the subtraction cannot wrap. With a limit of
        // 10, 8 ids held and a count of 5, 5 is more than the 2 places left: two ids are added and
        // the remaining pieces are dropped.
        if (count > 0 && static_cast<std::size_t>(count) > most - out.size()) {
            engine::log("CSVParser: ids of \"%s\" cut at %zu", piece.c_str(), most);
            out.insert(out.end(), most - out.size(), id);
            break;
        }
        for (int i = 0; i < count; ++i) out.push_back(id);
    }
    return out;
}

// "[1,2]" gives 1 and 2. An empty or non-numeric piece becomes 0 and keeps its place, so "1,,3"
// gives 1, 0, 3.
std::vector<int> CSVParser::getIntArrayByString(std::string text, char sep) {
    std::vector<int> out;
    for (const auto& piece : streamSplit(replaceInvalidChar(std::move(text)), sep)) out.push_back(std::atoi(piece.c_str()));
    return out;
}

std::vector<float> CSVParser::getFloatArrayByString(std::string text, char sep) {
    std::vector<float> out;
    for (const auto& piece : streamSplit(replaceInvalidChar(std::move(text)), sep))
        out.push_back(static_cast<float>(platform::toDouble(piece)));
    return out;
}

std::vector<std::string> CSVParser::getStringArrayByString(std::string text, char sep) {
    return streamSplit(replaceInvalidChar(std::move(text)), sep);
}

// Puts back the empty last piece that streamSplit leaves out: "a,b," gives three texts here and
// two from getStringArrayByString. The last character has to be read before text is moved away.
std::vector<std::string> CSVParser::getStringArrayByStringEx(std::string text, char sep) {
    const bool trailing = !text.empty() && text.back() == sep;
    std::vector<std::string> out = getStringArrayByString(std::move(text), sep);
    if (trailing) out.emplace_back();
    return out;
}

// "{(1,2),(3,4)}" gives the lists 1, 2 and 3, 4. An empty group "()" gives an empty list, so the
// positions of the later groups hold.
std::vector<std::vector<int>> CSVParser::getIntVectorsByString(std::string text) {
    std::vector<std::vector<int>> out;
    for (const auto& g : groups(std::move(text))) out.push_back(getIntArrayByString(g, ','));
    return out;
}

std::vector<std::vector<float>> CSVParser::getFloatVectorsByString(std::string text) {
    std::vector<std::vector<float>> out;
    for (const auto& g : groups(std::move(text))) out.push_back(getFloatArrayByString(g, ','));
    return out;
}

// Empty texts inside a group stay, but one at the group's end is lost: "(a,,b,)" gives "a", "",
// "b".
std::vector<std::vector<std::string>> CSVParser::getStringVectorsByString(std::string text) {
    std::vector<std::vector<std::string>> out;
    for (const auto& g : groups(std::move(text))) out.push_back(getStringArrayByString(g, ','));
    return out;
}
